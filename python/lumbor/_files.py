"""Files the package writes: each is written beside its target under a
temporary name of its own and renamed over the target when whole, so that a
reader finds the previous file or the new one, never a part of one. Only a
regular file is replaced (a symbolic link is followed to the one it names and
kept); a directory, device, FIFO or socket in the target's place is an error
and is left as it is."""

import os
import stat
import tempfile

_KINDS = ((stat.S_ISDIR, "a directory"), (stat.S_ISCHR, "a device"), (stat.S_ISBLK, "a device"),
          (stat.S_ISFIFO, "a FIFO"), (stat.S_ISSOCK, "a socket"))


def _umask():
    """The process's file-creation mask, read without setting it (setting it
    to read it would race with other threads)."""
    try:
        with open("/proc/self/status", encoding="ascii", errors="replace") as status:
            for line in status:
                if line.startswith("Umask:"):
                    return int(line.split()[1], 8)
    except (OSError, ValueError, IndexError):
        pass
    return 0o022


def _destination(path):
    """The regular file that `path` names or will name, and its status (None
    when it does not exist yet)."""
    try:
        own = os.lstat(path)
    except FileNotFoundError:
        return path, None
    destination, status = path, own
    if stat.S_ISLNK(own.st_mode):
        destination = os.path.realpath(path)
        try:
            status = os.stat(destination)
        except OSError:
            raise OSError(f"cannot write {path}: it is a symbolic link that leads to no "
                          "file") from None
    if not stat.S_ISREG(status.st_mode):
        kind = next((name for test, name in _KINDS if test(status.st_mode)), "a special file")
        link = "a symbolic link to " if destination != path else ""
        raise OSError(f"cannot write {path}: it is {link}{kind}, not a regular file")
    return destination, status


def write_replacing(path, data: bytes) -> None:
    """Writes `data` to `path` in one replacement; on any failure only the
    temporary file is removed."""
    path = os.fspath(path)
    destination, status = _destination(path)
    folder, name = os.path.split(destination)
    descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.", suffix=".tmp",
                                             dir=folder or ".")
    try:
        with os.fdopen(descriptor, "wb") as f:
            f.write(data)
        # The new file keeps the permissions of the one it replaces, or takes
        # those of a file newly made.
        mode = stat.S_IMODE(status.st_mode) & 0o777 if status else 0o666 & ~_umask()
        os.chmod(temporary, mode)
        os.replace(temporary, destination)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def read_input(path) -> bytes:
    """The bytes of the input data file at `path`. It is opened without waiting
    (a FIFO put in its place must not hold a run) and read only when what was
    opened is a regular file."""
    path = os.fspath(path)
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0))
    with os.fdopen(descriptor, "rb") as f:
        mode = os.fstat(descriptor).st_mode
        if not stat.S_ISREG(mode):
            kind = next((name for test, name in _KINDS if test(mode)), "a special file")
            raise OSError(f"it is {kind}, not a regular file")
        return f.read()
