#!/usr/bin/python3
"""npm.py FOLDER LOG: `npm ci` in FOLDER, the versions its package-lock.json pins, with npm's output
in LOG. Where it fails, one line says so, with npm's own error code and where the log is, and the
exit status is 1. npm reads the user's own settings (scripts/test.py keeps them for the stages)."""
import os
import re
import subprocess
import sys

# npm 9 starts its error lines with "npm ERR!", later ones with "npm error".
ERROR_CODE = re.compile(rb"^npm (?:ERR!|error) code (\S+)", re.MULTILINE)


def ci(folder, log, env=None):
    """True when npm ci succeeds in FOLDER (in ENV, where not this process's environment); otherwise
    says so in one line and returns False."""
    os.makedirs(os.path.dirname(os.path.abspath(log)), exist_ok=True)
    command = ["npm", "ci", "--no-audit", "--no-fund", "--no-progress", "--color=false", "--loglevel=error"]
    try:
        with open(log, "wb") as out:
            status = subprocess.call(command, cwd=folder, stdout=out, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, env=env)
    except OSError as error:
        print(f"FAIL: npm ci in {folder}: {error.strerror}", file=sys.stderr, flush=True)
        return False
    if status == 0:
        return True
    with open(log, "rb") as done:
        code = ERROR_CODE.search(done.read())
    why = f" ({code.group(1).decode('utf-8', 'replace')})" if code else ""
    sys.stdout.flush()
    print(f"FAIL: npm ci in {folder}{why}; its log is {log}", file=sys.stderr, flush=True)
    return False


def main():
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[0], file=sys.stderr)
        return 2
    return 0 if ci(sys.argv[1], sys.argv[2]) else 1


if __name__ == "__main__":
    sys.exit(main())
