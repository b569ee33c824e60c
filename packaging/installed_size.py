#!/usr/bin/python3
"""installed_size.py DEB...: sets each Debian package's Installed-Size as dpkg-gencontrol works it
out from the package's own files: each file's and link's size in KiB, rounded up, and 1 KiB for
each folder. cpack counts the size a folder takes on the disk it packs on instead (4 KiB on ext4, a
few bytes on tmpfs or btrfs), so the same sources would give different packages on different file
systems. Only the control file's field changes: the archive's other members, and the control
archive's members, their order, owners, modes and times stay as they were."""
import gzip
import io
import math
import re
import sys
import tarfile


def ar_members(data):
    """(header, body) of each member of an ar archive, in order."""
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    at, members = 8, []
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        members.append((header, data[at + 60:at + 60 + size]))
        at += 60 + size + (size % 2)
    return members


def ar_archive(members):
    out = bytearray(b"!<arch>\n")
    for header, body in members:
        out += header[:48] + str(len(body)).encode().ljust(10) + header[58:60] + body
        if len(body) % 2:
            out += b"\n"
    return bytes(out)


def installed_kib(data_tar):
    total = 0
    with tarfile.open(fileobj=io.BytesIO(data_tar), mode="r:*") as tar:
        for member in tar:
            if member.name in (".", "./", ""):
                continue
            if member.isfile() or member.issym():
                total += math.ceil((member.size if member.isfile() else len(member.linkname)) / 1024)
            else:
                total += 1
    return total


def with_size(control_tar_gz, kib):
    out = io.BytesIO()
    with tarfile.open(fileobj=io.BytesIO(gzip.decompress(control_tar_gz)), mode="r:") as old, \
         gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9, mtime=0, filename="") as packed, \
         tarfile.open(fileobj=packed, mode="w:", format=tarfile.GNU_FORMAT) as new:
        for member in old:
            body = old.extractfile(member).read() if member.isfile() else None
            if member.name.lstrip("./") == "control":
                text, count = re.subn(rb"(?m)^Installed-Size: \d+$", b"Installed-Size: %d" % kib, body)
                if count != 1:
                    raise ValueError("the control file has no Installed-Size")
                body = text
                member.size = len(body)
            new.addfile(member, io.BytesIO(body) if body is not None else None)
    return out.getvalue()


def main(debs):
    for deb in debs:
        with open(deb, "rb") as f:
            members = ar_members(f.read())
        names = [header[:16].decode().strip().rstrip("/") for header, _ in members]
        control = next(i for i, name in enumerate(names) if name.startswith("control.tar"))
        data = next(i for i, name in enumerate(names) if name.startswith("data.tar"))
        if names[control] != "control.tar.gz":
            raise ValueError(f"{deb}: a control archive other than gzip: {names[control]}")
        kib = installed_kib(members[data][1])
        members[control] = (members[control][0], with_size(members[control][1], kib))
        with open(deb, "wb") as f:
            f.write(ar_archive(members))
        print(f"{deb}: Installed-Size: {kib}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
