"""Finds the compiled part of the package when it is first needed, so that the
pure-Python modules (lumbor.records) work without it."""

_module = None


def engine():
    global _module
    if _module is None:
        try:
            from lumbor import _engine
        except ImportError as error:
            raise ImportError(
                "the compiled part of lumbor (lumbor._engine) cannot be imported: "
                f"{error}. Build it and put it on the import path with tools/setup-python "
                "from the project folder.") from error
        _module = _engine
    return _module
