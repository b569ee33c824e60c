# emulator.sh: sourced by the scripts that start a program of the game themselves. A program built
# for another architecture (an ARM build made on a PC) runs through the user-mode emulator named in
# $PIMBOLO_EMULATOR (qemu-aarch64-static, and the like; ctest sets it from the build's toolchain):
# `"${emulator[@]}" PROGRAM ...`, which is just PROGRAM where none is needed. runs_here PROGRAM
# fails, saying why, where PROGRAM is of another architecture and no emulator is named, instead of
# the shell's "Exec format error" or a test that quietly runs nothing.
read -ra emulator <<<"${PIMBOLO_EMULATOR:-}"

# The ELF machine field of a program file (62 on x86-64, 183 on 64-bit ARM, 40 on 32-bit ARM).
elf_machine() { od -An -tu2 -j18 -N2 "$1" 2>/dev/null | tr -d ' '; }

runs_here() {
    local theirs ours
    theirs=$(elf_machine "$1")
    ours=$(elf_machine /proc/$$/exe)
    [ ${#emulator[@]} -gt 0 ] || [ "$theirs" = "$ours" ] && return 0
    echo "FAIL: $1 is built for another machine (ELF machine $theirs, this one's is $ours) and no" \
         "emulator runs it here: set PIMBOLO_EMULATOR to one (qemu-user-static's), as ctest does" >&2
    return 1
}
