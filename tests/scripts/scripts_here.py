# scripts_here.py: the test command's own scripts (scripts/), loaded by their tests as modules.
import os
import sys
import types

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')


def load(name, file):
    """scripts/FILE run as the module NAME, without running its command (it is not __main__)."""
    path = os.path.join(SCRIPTS, file)
    module = types.ModuleType(name)
    module.__file__ = path
    sys.modules[name] = module
    with open(path, encoding='utf-8') as source:
        exec(compile(source.read(), path, 'exec'), module.__dict__)
    return module
