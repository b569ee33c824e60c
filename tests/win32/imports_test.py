#!/usr/bin/python3
"""imports_test.py: Pimbolo.exe runs on a Windows as it comes, so it imports only DLLs that every
Windows ships; the C and C++ runtimes and the threads library are linked in. PIMBOLO_EXE names the
program, PIMBOLO_OBJDUMP the cross objdump that reads its import table."""
import os
import re
import subprocess
import unittest

# The system's own DLLs, as every Windows from 7 on has them.
SHIPPED = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msimg32.dll", "msvcrt.dll",
           "advapi32.dll", "shell32.dll"}


def imports(program, objdump):
    """The DLLs PROGRAM imports, by the names its import table gives, as read by OBJDUMP."""
    shown = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL)
    if shown.returncode != 0:
        raise AssertionError(f"{objdump} could not read {program}: {shown.stderr.decode(errors='replace').strip()}")
    return re.findall(r"^\s*DLL Name: (\S+)\s*$", shown.stdout.decode(errors="replace"), re.MULTILINE)


class Imports(unittest.TestCase):
    def test_only_dlls_that_windows_ships(self):
        program, objdump = os.environ["PIMBOLO_EXE"], os.environ["PIMBOLO_OBJDUMP"]
        dlls = imports(program, objdump)
        print("the imports of Pimbolo.exe: " + " ".join(dlls))
        # An empty table is a program objdump did not read as one, not a program that needs nothing.
        self.assertIn("kernel32.dll", [d.lower() for d in dlls], f"{program}'s import table as read: {dlls}")
        lacking = [d for d in dlls if d.lower() not in SHIPPED]
        self.assertEqual(lacking, [], f"Pimbolo.exe imports DLLs that Windows does not ship: {' '.join(lacking)}")


if __name__ == "__main__":
    unittest.main()
