"""Input data files of lumbor as named records, for making variants.

An input data file is read here as the engine reads it: problem after problem
(one problem, the stages of a staged excavation, or a short-term problem and
its long-term problem, as the end-of-problem code KEND says), each a sequence
of free-format records whose counts and options decide which tables follow.
Every record keeps the names of its fields (NINC, HINC, XEXC, PTB, ...), and
every table its rows::

    from lumbor import records
    f = records.read("examples/anchored-sheet-pile-layered.dat")
    p = f.problem                       # the only problem of the file
    p.NINC = 90                         # a field of a record the problem holds once
    p.control2.HWALL = 540.0            # the same through its record
    p.tie_backs[0].PTB = 50000.0        # a field of a table row
    p.soil_layers[0].top.PHI = 34.0
    text = f.to_text()                  # the file, as the engine reads it

Field names are matched without regard to case. A table's rows can be added
(``append``, ``insert``) and removed (``del``, ``pop``); the count that
announces the table follows its rows at once. Writing checks that the counts
and options of each problem still ask for exactly the records it holds, and
refuses with a RecordError otherwise.

A record that keeps the values it was read with is written as it stood in the
file, with its layout and its comments; a changed value is written in place of
the one it replaces, so that the engine reads exactly the value set (reals in
the shortest form that reads back to the same double, integers as integers).

Values a record leaves empty (two commas, ``r*``, or cut off by a slash) are
shown as the engine takes them: the value of the row before in the tables whose
rows share one record variable (loads, restraints, tie backs, p-y curve
headers), else the engine's initial value (0, or 1 for IUNIT, KONT, PMOD, YMOD,
PMULT and YMULT).

Only the standard library is used: this module works without the compiled
extension.
"""

from __future__ import annotations

import copy as _copy
import math
import numbers
import operator
import os
import re

from lumbor import grammar as _grammar
from lumbor._files import write_replacing as _write_replacing

__all__ = ["RecordError", "InputFile", "Problem", "Group", "Table", "Record", "parse", "read"]

_INT_MIN = -(2**31)
_INT_MAX = 2**31 - 1
_TITLE_COLUMNS = 70
_BYTE_ORDER_MARK = "\ufeff"
# The text the engine reads: bytes as they are, carried in a str.
_ENCODING = "utf-8"
_ERRORS = "surrogateescape"


class RecordError(ValueError):
    """A file the reader cannot follow, or a value or a change that the engine
    would not read as given. ``line`` is the line of the input file concerned
    (1 for the first), or None when no line of a file is concerned."""

    def __init__(self, message: str, line: int | None = None):
        self.line = line
        self.reason = message
        super().__init__(f"line {line}: {message}" if line is not None else message)


# ---- record kinds -------------------------------------------------------------


class _Kind:
    """The layout of one read operation: its fields in order, each an integer
    (i), a real (r) or a text (t), and the values the engine starts from."""

    def __init__(self, name: str, layout: str, defaults: dict | None = None):
        self.name = name
        self.fields: tuple[str, ...] = ()
        self.types: tuple[str, ...] = ()
        names, types = [], []
        for item in layout.split():
            t, _, n = item.partition(":")
            names.append(n.upper())
            types.append(t)
        self.fields = tuple(names)
        self.types = tuple(types)
        self.index = {n: i for i, n in enumerate(self.fields)}
        defaults = {k.upper(): v for k, v in (defaults or {}).items()}
        self.defaults = tuple(
            defaults.get(n, "" if t == "t" else (0 if t == "i" else 0.0))
            for n, t in zip(self.fields, self.types)
        )
        self.key = ""  # its name in this module, set once all kinds are made

    def __reduce__(self):
        return (_kind, (self.key,))


def _kind(key: str) -> "_Kind":
    return _KINDS[key]


def _seq(prefix: str, first: int, last: int, t: str) -> str:
    return " ".join(f"{t}:{prefix}{k}" for k in range(first, last + 1))


_LETTERS = {"integer": "i", "real": "r", "text": "t"}


def _kinds_of(doc: dict) -> dict:
    """The record kinds of the input description, by its record keys."""
    kinds = {}
    for key, record in doc["records"].items():
        layout = " ".join(f"{_LETTERS[f['type']]}:{f['name']}" for f in record["fields"])
        defaults = {f["name"]: f["initial"] for f in record["fields"] if "initial" in f}
        kind = _Kind(record["label"], layout, defaults)
        kind.key = key
        kinds[key] = kind
    return kinds


_GRAMMAR = _grammar.load()
_KINDS = _kinds_of(_GRAMMAR)
_TITLE = _KINDS["TITLE"]


# ---- values ---------------------------------------------------------------------


def _same(a, b) -> bool:
    """Equal as the engine would read them: a zero keeps its sign."""
    if isinstance(a, float) and isinstance(b, float):
        return a == b and math.copysign(1.0, a) == math.copysign(1.0, b)
    return type(a) is type(b) and a == b


def _real_text(v: float) -> str:
    return float.__repr__(float(v))


def _text_literal(s: str) -> str:
    return "'" + s.replace("'", "''") + "'"


def _value_text(t: str, v) -> str:
    if t == "i":
        return str(v)
    if t == "r":
        return _real_text(v)
    return _text_literal(v)


def _checked(kind: _Kind, i: int, value, label: str):
    """The value to store for field i, or a RecordError telling why the
    engine could not read it as given."""
    name, t = kind.fields[i], kind.types[i]
    where = f"{name} of the {label}"
    if t == "t":
        if not isinstance(value, str):
            raise RecordError(f"{where} takes a text, not {value!r}")
        if "\r" in value or "\n" in value:
            raise RecordError(f"{where} must not hold a line break")
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise RecordError(f"{where} takes a number, not {value!r}")
    if t == "i":
        if not isinstance(value, numbers.Integral):
            f = float(value)
            if not (math.isfinite(f) and f.is_integer()):
                raise RecordError(f"{where} is read as an integer: {value!r} is not a whole number")
            value = int(f)
        v = operator.index(value)
        if not _INT_MIN <= v <= _INT_MAX:
            raise RecordError(f"{where} is read as a 32-bit integer: {v} is out of range")
        return int(v)
    try:
        f = float(value)
    except OverflowError:
        raise RecordError(f"{where} is beyond double precision: {value!r}") from None
    if not math.isfinite(f):
        raise RecordError(f"{where} must be a finite number, not {f!r}")
    return f


def _parse_integer(s: str):
    """An integer as the engine reads it: an optional sign and digits, within
    32 bits; None when it is not one."""
    m = re.fullmatch(r"([+-]?)([0-9]+)", s)
    if not m:
        return None
    v = int(m.group(2))
    v = -v if m.group(1) == "-" else v
    return v if _INT_MIN <= v <= _INT_MAX else None


_REAL = re.compile(r"([+-]?)([0-9]*)(?:\.([0-9]*))?(?:(?:[EeDd]([+-]?)|([+-]))([0-9]+))?")


def _parse_real(s: str):
    """A real as the engine reads it: digits with an optional decimal point
    (at least one digit), an optional exponent after E, e, D or d, or after a
    sign alone ("1.5+3"); a value beyond double precision is none, one below
    the smallest becomes zero. None when it is not one."""
    m = _REAL.fullmatch(s)
    if not m:
        return None
    sign, whole, frac, exp_sign, bare_sign, exp = m.groups()
    if not whole and not frac:
        return None
    number = (whole or "") + "." + (frac or "")
    if exp is not None:
        number += "e" + (exp_sign or bare_sign or "") + exp
    v = float(number)
    if math.isinf(v):
        return None
    return -v if sign == "-" else v


# ---- records ---------------------------------------------------------------------


class _Token:
    """Where a field's value stands in the record's text."""

    __slots__ = ("value", "line", "start", "end", "simple")

    def __init__(self, value, line, start, end, simple):
        self.value = value
        self.line = line  # index into the record's lines
        self.start = start
        self.end = end
        # Written once on one line: it can be replaced where it stands.
        self.simple = simple


class Record:
    """One record of the input file: named fields in the order the engine
    reads them. Fields are attributes and items (``r.HINC``, ``r["HINC"]``)."""

    __slots__ = ("_kind", "_label", "_values", "_lines", "_tokens", "_line", "_tail")

    def __init__(self, kind: _Kind, label: str, values=None):
        object.__setattr__(self, "_kind", kind)
        object.__setattr__(self, "_label", label)
        object.__setattr__(self, "_values", list(kind.defaults))
        object.__setattr__(self, "_lines", None)  # [(content, line end)] as read
        object.__setattr__(self, "_tokens", None)
        object.__setattr__(self, "_line", None)
        object.__setattr__(self, "_tail", "")  # text after the last value read
        if values:
            for name, v in values.items():
                self[name] = v

    # The record as a mapping of its fields.
    @property
    def fields(self) -> tuple[str, ...]:
        """The names of the fields, in the order read."""
        return self._kind.fields

    @property
    def line(self) -> int | None:
        """The first line of the record in the file it was read from."""
        return self._line

    @property
    def label(self) -> str:
        return self._label

    def as_dict(self) -> dict:
        return dict(zip(self._kind.fields, self._values))

    def _index(self, name: str) -> int:
        i = self._kind.index.get(str(name).upper())
        if i is None:
            raise KeyError(
                f"the {self._label} has no field {name!r}; its fields are "
                + " ".join(self._kind.fields)
            )
        return i

    def __getitem__(self, name):
        return self._values[self._index(name)]

    def __setitem__(self, name, value):
        i = self._index(name)
        self._values[i] = _checked(self._kind, i, value, self._label)

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            return self[name]
        except KeyError as e:
            raise AttributeError(e.args[0]) from None

    def __setattr__(self, name, value):
        if name.startswith("_"):
            raise AttributeError(f"cannot set {name}")
        try:
            self[name] = value
        except KeyError as e:
            raise AttributeError(e.args[0]) from None

    def __contains__(self, name) -> bool:
        return str(name).upper() in self._kind.index

    def __iter__(self):
        return iter(self._kind.fields)

    def __eq__(self, other) -> bool:
        if not isinstance(other, Record):
            return NotImplemented
        return (
            self._kind is other._kind
            and len(self._values) == len(other._values)
            and all(_same(a, b) for a, b in zip(self._values, other._values))
        )

    __hash__ = None

    def __repr__(self) -> str:
        shown = ", ".join(f"{n}={v!r}" for n, v in zip(self._kind.fields, self._values))
        return f"<{self._label}: {shown}>"

    def copy(self) -> "Record":
        """An independent copy: a row to add to a table."""
        return _copy.deepcopy(self)

    # A copy shares the text the record was read from, which no change alters.
    def __deepcopy__(self, memo):
        c = object.__new__(type(self))
        for s in Record.__slots__:
            object.__setattr__(c, s, getattr(self, s))
        object.__setattr__(c, "_values", list(self._values))
        memo[id(self)] = c
        return c

    # Pickles (variants shipped to other processes) keep the record's kind,
    # one object per kind.
    def __getstate__(self):
        return {s: getattr(self, s) for s in Record.__slots__}

    def __setstate__(self, state):
        for s, v in state.items():
            object.__setattr__(self, s, v)

    # Writing.
    def _engine_values(self, carried):
        """The values the engine takes from the record's text when the fields
        left empty take `carried`."""
        return [t.value if t is not None else carried[i] for i, t in enumerate(self._tokens)]

    def _text(self, carried, keep_layout=True) -> str:
        """The record's text for the engine to read exactly its values, when
        the fields it leaves empty would take `carried`; with `keep_layout`
        False, the values alone on one line."""
        kind = self._kind
        if self._lines is not None and keep_layout:
            read = self._engine_values(carried)
            changed = [i for i, v in enumerate(self._values) if not _same(v, read[i])]
            if not changed:
                return "".join(c + e for c, e in self._lines)
            if all(self._tokens[i] is not None and self._tokens[i].simple for i in changed):
                lines = [list(pair) for pair in self._lines]
                for i in sorted(changed, key=lambda k: -self._tokens[k].start):
                    tok = self._tokens[i]
                    content = lines[tok.line][0]
                    new = _value_text(kind.types[i], self._values[i])
                    lines[tok.line][0] = content[: tok.start] + new + content[tok.end :]
                return "".join(c + e for c, e in lines)
        text = " ".join(_value_text(t, v) for t, v in zip(kind.types, self._values))
        if not keep_layout:
            return text + "\n"
        tail = self._tail.strip(" \t,")
        if tail:
            text += "   " + tail
        end = self._lines[-1][1] if self._lines else ""
        return text + (end or "\n")


class _Title(Record):
    """The title record: the first 70 columns of its line."""

    __slots__ = ()

    def _text(self, carried=None, keep_layout=True) -> str:
        if not keep_layout:
            return self._values[0] + "\n"
        if self._lines is not None and _same(self._values[0], self._tokens[0].value):
            return "".join(c + e for c, e in self._lines)
        end = self._lines[-1][1] if self._lines else ""
        return self._values[0] + (end or "\n")

    def __setitem__(self, name, value):
        i = self._index(name)
        if not isinstance(value, str):
            raise RecordError(f"the title takes a text, not {value!r}")
        if any(c < " " or c == "\x7f" for c in value):
            raise RecordError("the title must not hold line breaks or control characters")
        if value.startswith(_BYTE_ORDER_MARK):
            raise RecordError("the title must not begin with a byte-order mark")
        width = len(value.encode(_ENCODING, _ERRORS))
        if width > _TITLE_COLUMNS:
            raise RecordError(
                f"the title is read in {_TITLE_COLUMNS} columns: {width} are too many"
            )
        self._values[i] = value.rstrip(" ")


# ---- groups and tables ----------------------------------------------------------------


class Group:
    """Records and tables that belong together: a problem, a cross section, a
    soil layer, a p-y curve. Parts are attributes and items by name; the
    fields of a record the group holds once are reached from the group too
    (``problem.NINC``), when no other record of the group has that name."""

    def __init__(self, kind: str, label: str):
        object.__setattr__(self, "_kind", kind)
        object.__setattr__(self, "_label", label)
        object.__setattr__(self, "_parts", {})

    @property
    def label(self) -> str:
        return self._label

    def parts(self) -> list[str]:
        """The names of the parts, in the order of the file."""
        return list(self._parts)

    def _holders(self, field: str):
        """The records of this group holding `field`: its own records, the
        count records and headers of its tables."""
        found = []
        for part in self._parts.values():
            candidates = [part]
            if isinstance(part, Table):
                candidates = [r for r in (part._count_record if part._owns_count else None,
                                          part._header) if r is not None]
            for r in candidates:
                if isinstance(r, Record) and field in r:
                    found.append(r)
        return found

    def _field_holder(self, name: str):
        holders = self._holders(name.upper())
        if len(holders) == 1:
            return holders[0]
        if holders:
            raise AttributeError(
                f"{name.upper()} is a field of several records of {self._label}: "
                + ", ".join(self._name_of(r) for r in holders)
            )
        tables = [n for n, p in self._parts.items()
                  if isinstance(p, Table) and p._row_kind is not None
                  and name.upper() in p._row_kind.index]
        if tables:
            raise AttributeError(
                f"{name.upper()} is a field of the rows of {tables[0]}: "
                f"use {tables[0]}[i].{name.upper()}"
            )
        raise AttributeError(f"{self._label} has no part or field {name!r}")

    def _name_of(self, record) -> str:
        for n, p in self._parts.items():
            if p is record:
                return n
            if isinstance(p, Table) and record in (p._count_record, p._header):
                return f"{n} ({record._label})"
        return record._label

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        parts = self._parts
        if name in parts:
            return parts[name]
        return self._field_holder(name)[name]

    def __setattr__(self, name, value):
        if name.startswith("_"):
            raise AttributeError(f"cannot set {name}")
        if name in self._parts:
            self[name] = value
            return
        self._field_holder(name)[name] = value

    def __getitem__(self, name):
        if name in self._parts:
            return self._parts[name]
        try:
            return self.__getattr__(name)
        except AttributeError as e:
            raise KeyError(e.args[0]) from None

    def __setitem__(self, name, value):
        if name in self._parts or isinstance(value, (Record, Table, Group)):
            old = self._parts.get(name)
            if old is not None and type(old) is not type(value):
                raise RecordError(f"{name} of the {self._label} is a {type(old).__name__}")
            if isinstance(value, Record) and isinstance(old, Record) \
                    and value._kind is not old._kind:
                raise RecordError(f"{name} of the {self._label} holds a {old._label}")
            self._parts[name] = value
            return
        self._field_holder(name)[name] = value

    def __delitem__(self, name):
        del self._parts[name]

    def __contains__(self, name) -> bool:
        return name in self._parts

    def __eq__(self, other) -> bool:
        if not isinstance(other, Group):
            return NotImplemented
        return self._kind == other._kind and self._parts == other._parts

    __hash__ = None

    def __repr__(self) -> str:
        return f"<{self._label}: {', '.join(self._parts)}>"

    def copy(self):
        """A copy that belongs to no table: a row to add elsewhere."""
        return _copy.deepcopy(self)


class Problem(Group):
    """One problem of the input file: a single analysis, a stage, or a
    short-term or long-term problem."""


class Table:
    """The rows of one table, announced by a count field. Rows are records, or
    groups for tables whose rows hold several records (cross sections, soil
    layers, p-y curves, thrust levels). Adding or removing a row sets the
    count that announces the table."""

    def __init__(self, label, row_label, count_record, count_field, owns_count,
                 row_kind=None, row_group=None, header_kind=None):
        self._label = label
        self._row_label = row_label
        self._rows: list = []
        self._count_record = count_record
        self._count_field = count_field
        self._owns_count = owns_count
        self._row_kind = row_kind  # rows that are records
        self._row_group = row_group  # rows that are groups: their kind name
        self._header_kind = header_kind  # a record read before the rows, when there are any
        self._header = None

    @property
    def count_record(self) -> Record:
        """The record holding the count that announces the table."""
        return self._count_record

    @property
    def count_field(self) -> str:
        return self._count_field

    @property
    def header(self) -> Record | None:
        """The record read once before the rows, in tables that have one."""
        return self._header

    @property
    def label(self) -> str:
        return self._label

    def __len__(self) -> int:
        return len(self._rows)

    def __iter__(self):
        return iter(self._rows)

    def __getitem__(self, i):
        return self._rows[i]

    def __eq__(self, other) -> bool:
        if not isinstance(other, Table):
            return NotImplemented
        return (
            self._label == other._label
            and self._rows == other._rows
            and self._header == other._header
            and (self._count_record == other._count_record if self._owns_count else True)
        )

    __hash__ = None

    def __repr__(self) -> str:
        return f"<{self._label}: {len(self._rows)} rows>"

    def _row(self, row=None, fields=None):
        if row is None:
            if self._row_kind is None:
                raise RecordError(
                    f"a row of the {self._label} holds several records: add a copy of a row "
                    f"(table[i].copy())"
                )
            missing = [n for n in self._row_kind.fields
                       if n not in {k.upper() for k in fields} and not n.startswith("UNUSED")]
            if missing:
                raise RecordError(f"a new {self._row_label} needs values for " + " ".join(missing))
            return Record(self._row_kind, self._row_label, fields)
        if fields:
            raise RecordError("give either a row or its field values, not both")
        if self._row_kind is not None:
            if not isinstance(row, Record) or row._kind is not self._row_kind:
                raise RecordError(f"a row of the {self._label} is a {self._row_kind.name}")
        elif not isinstance(row, Group) or row._kind != self._row_group:
            raise RecordError(f"a row of the {self._label} is a {self._row_group}")
        return row.copy()

    def _rows_changed(self):
        n = len(self._rows)
        self._count_record[self._count_field] = n
        # The header is read only before rows: a table without rows has none.
        if self._header_kind is not None:
            if not n:
                self._header = None
            elif self._header is None:
                self._header = Record(self._header_kind, self._header_kind.name)

    def append(self, row=None, **fields):
        """Adds a row at the end: a copy of `row` (a row of this or of another
        file's table), or a new record row from its field values."""
        self._rows.append(self._row(row, fields))
        self._rows_changed()
        return self._rows[-1]

    def insert(self, index: int, row=None, **fields):
        """Adds a row before `index`, as append does."""
        new = self._row(row, fields)
        self._rows.insert(index, new)
        self._rows_changed()
        return new

    def pop(self, index: int = -1):
        row = self._rows.pop(index)
        self._rows_changed()
        return row

    def __delitem__(self, index):
        del self._rows[index]
        self._rows_changed()

    def clear(self):
        self._rows.clear()
        self._rows_changed()


# ---- the input file -------------------------------------------------------------------


class InputFile:
    """The problems of an input data file, and the text after the last one,
    which the engine never reads."""

    def __init__(self, problems, trailing: str = ""):
        self.problems: list[Problem] = list(problems)
        self.trailing = trailing

    @property
    def problem(self) -> Problem:
        """The problem of a file that holds one."""
        if len(self.problems) != 1:
            raise RecordError(f"the file holds {len(self.problems)} problems: use problems[i]")
        return self.problems[0]

    def __len__(self) -> int:
        return len(self.problems)

    def __iter__(self):
        return iter(self.problems)

    def __getitem__(self, i) -> Problem:
        return self.problems[i]

    def __eq__(self, other) -> bool:
        if not isinstance(other, InputFile):
            return NotImplemented
        return self.problems == other.problems and self.trailing == other.trailing

    __hash__ = None

    def __repr__(self) -> str:
        return f"<input file: {len(self.problems)} problem(s)>"

    def copy(self) -> "InputFile":
        """An independent copy: a variant to change."""
        return _copy.deepcopy(self)

    def to_text(self, keep_layout: bool = True) -> str:
        """The file as the engine reads it. Records whose values are those
        they were read with keep their text as it stood (with `keep_layout`
        False every record is written from its values, one line each, without
        comments, and the text after the last problem is left out). Raises
        RecordError when the counts and options of a problem ask for other
        records than it holds."""
        if not self.problems:
            raise RecordError("the file holds no problem")
        out = _Writer(keep_layout)
        last = len(self.problems) - 1
        for i, p in enumerate(self.problems):
            try:
                _walk_problem(out, p)
            except _RunEnds:
                out.check_all_read(p)
                if i < last:
                    raise RecordError(
                        f"problem {i + 1} ends the run where a count is negative; "
                        f"{last - i} problem(s) follow it"
                    ) from None
                break
            out.check_all_read(p)
            ends = _run_ends(p)
            if ends and i < last:
                raise RecordError(
                    f"KEND = {p.end.KEND} of problem {i + 1} ends the run "
                    f"(NSTAGE = {p.control1.NSTAGE}), yet {last - i} problem(s) follow it"
                )
            if not ends and i == last:
                raise RecordError(
                    f"KEND = {p.end.KEND} of problem {i + 1} announces another problem "
                    f"(NSTAGE = {p.control1.NSTAGE}), which the file does not hold"
                )
        if keep_layout:
            out.emit(self.trailing)
        return out.text()

    def write(self, path, keep_layout: bool = True) -> None:
        """Writes the file (as to_text) to `path`, which must be missing or a
        regular file (or a link to one)."""
        data = self.to_text(keep_layout).encode(_ENCODING, _ERRORS)
        # Beside the file, then renamed over it: never a part of the new file.
        _write_replacing(path, data)


def _run_ends(p: Problem) -> bool:
    """Whether the end-of-problem code of `p` ends the run (0, or the stage
    count of the problem); 9 and any other value mean that a problem follows."""
    values = {"KEND": p.end.KEND, "NSTAGE": p.control1.NSTAGE}
    return not _grammar.condition_holds(_GRAMMAR["run"]["next_problem_when"], values)


# ---- reading and writing through one walk ---------------------------------------------


class _RunEnds(Exception):
    """A negative count ends the run: the engine reads nothing more."""


_LINE = re.compile(r"([^\r\n]*)(\r\n|\r|\n|$)")


def _split_lines(text: str):
    """Lines as the engine takes them: a line ends at a line feed, a carriage
    return and a line feed, or a carriage return alone."""
    lines, pos, n = [], 0, len(text)
    while pos < n:
        m = _LINE.match(text, pos)
        lines.append((m.group(1), m.group(2)))
        pos = m.end()
    return lines


def _blank(c: str) -> bool:
    return c == " " or c == "\t"


def _ends_value(c: str) -> bool:
    return c == " " or c == "\t" or c == "," or c == "/"


class _Item:
    __slots__ = ("kind", "text", "quoted", "malformed", "line", "start", "end", "simple")

    def __init__(self, kind, text="", quoted=False, malformed=False, line=0, start=0, end=0,
                 simple=False):
        self.kind = kind  # "value", "empty" or "slash"
        self.text = text
        self.quoted = quoted
        self.malformed = malformed
        self.line = line  # index into the file's lines
        self.start = start
        self.end = end
        self.simple = simple


class _Scanner:
    """The values of one read operation, taken across lines as the engine
    takes them: blanks, tabs and line ends separate values; a comma with
    blanks around it is one separator; a comma after another, or first in the
    read, is an empty value; r*v repeats v and r* the empty value; a slash
    ends the read; text may be quoted with apostrophes or quotes."""

    def __init__(self, source: "_Source", what: str, fields=()):
        self.src = source
        self.what = what
        self.fields = fields
        self.after_comma = True
        self.repeats_left = 0
        self.repeated = None
        self.line = ""
        self.index = -1
        self.pos = 0
        self.take_line()

    def take_line(self):
        src = self.src
        if src.pos >= len(src.lines):
            raise RecordError(
                f"the file ends inside the {self.what}, which holds "
                + " ".join(self.fields),
                len(src.lines),
            )
        self.index = src.pos
        self.line = src.lines[src.pos][0]
        src.pos += 1
        self.pos = 0

    def next(self) -> _Item:
        if self.repeats_left > 0:
            self.repeats_left -= 1
            return self.repeated
        line = self.line
        while True:
            while self.pos < len(line) and _blank(line[self.pos]):
                self.pos += 1
            if self.pos == len(line):
                self.take_line()
                line = self.line
                continue
            c = line[self.pos]
            if c == "/":
                return _Item("slash")
            if c != ",":
                break
            self.pos += 1
            if self.after_comma:
                return _Item("empty")
            self.after_comma = True
        self.after_comma = False

        start = star = self.pos
        while star < len(line) and line[star].isdigit() and line[star].isascii():
            star += 1
        if star == start or star == len(line) or line[star] != "*":
            return self.value(simple=True)
        count = _parse_integer(line[start:star])
        if count is None or count == 0:
            return self.malformed(start)
        self.pos = star + 1
        if self.pos == len(line) or _ends_value(line[self.pos]):
            item = _Item("empty")
        else:
            item = self.value(simple=False)
        if item.malformed:
            return item
        self.repeated = item
        self.repeats_left = count - 1
        return item

    def value(self, simple: bool) -> _Item:
        line = self.line
        quote = line[self.pos]
        if quote != "'" and quote != '"':
            start = self.pos
            while self.pos < len(line) and not _ends_value(line[self.pos]):
                self.pos += 1
            return _Item("value", line[start:self.pos], False, False, self.index, start,
                         self.pos, simple)
        first_index, start = self.index, self.pos
        text = []
        self.pos += 1
        while True:
            if self.pos == len(self.line):
                self.take_line()
                continue
            c = self.line[self.pos]
            self.pos += 1
            if c != quote:
                text.append(c)
            elif self.pos < len(self.line) and self.line[self.pos] == quote:
                text.append(quote)
                self.pos += 1
            else:
                break
        line = self.line
        one_line = first_index == self.index
        if self.pos < len(line) and not _ends_value(line[self.pos]):
            run_on = quote + "".join(text) + quote
            s = self.pos
            while self.pos < len(line) and not _ends_value(line[self.pos]):
                self.pos += 1
            return _Item("value", run_on + line[s:self.pos], True, True, self.index)
        return _Item("value", "".join(text), True, False, first_index, start, self.pos,
                     simple and one_line)

    def malformed(self, start: int) -> _Item:
        line = self.line
        self.pos = start
        while self.pos < len(line) and not _ends_value(line[self.pos]):
            self.pos += 1
        return _Item("value", line[start:self.pos], False, True, self.index)


class _Source:
    """The lines of the file being read and the next line to read."""

    def __init__(self, text: str):
        self.lines = _split_lines(text)
        self.pos = 0


_TYPE_NAMES = {"i": "an integer", "r": "a real", "t": "a text"}


class _Reader:
    """The walk that reads records from the file's text into a problem."""

    reading = True

    def __init__(self, source: _Source):
        self.src = source

    def title(self, group: Group, name: str, label: str) -> Record:
        src = self.src
        if src.pos >= len(src.lines):
            raise RecordError(f"the file ends where the title record of the {label} is expected",
                              len(src.lines))
        content, end = src.lines[src.pos]
        raw = content
        if src.pos == 0 and raw.startswith(_BYTE_ORDER_MARK):
            raw = raw[1:]
        data = raw.encode(_ENCODING, _ERRORS)[:_TITLE_COLUMNS]
        data = bytes(32 if (b < 32 or b == 127) else b for b in data)
        value = data.decode(_ENCODING, _ERRORS).rstrip(" ")
        r = _Title(_TITLE, f"title record of the {label}")
        r._values[0] = value
        object.__setattr__(r, "_lines", [(content, end)])
        object.__setattr__(r, "_tokens", [_Token(value, 0, 0, len(content), False)])
        object.__setattr__(r, "_line", src.pos + 1)
        src.pos += 1
        group._parts[name] = r
        return r

    def read_record(self, kind: _Kind, label: str, carried) -> Record:
        src = self.src
        first = src.pos
        scanner = _Scanner(src, label, kind.fields)
        tokens = [None] * len(kind.fields)
        ended = False
        for i, t in enumerate(kind.types):
            if ended:
                break
            item = scanner.next()
            if item.kind == "slash":
                ended = True
                continue
            if item.kind == "empty":
                continue
            value = None
            if t == "i" and not item.quoted and not item.malformed:
                value = _parse_integer(item.text)
            elif t == "r" and not item.quoted and not item.malformed:
                value = _parse_real(item.text)
            elif t == "t" and not item.malformed:
                value = item.text
            if value is None:
                shown = item.text if len(item.text) <= 40 else item.text[:40] + "..."
                raise RecordError(
                    f"expected {_TYPE_NAMES[t]} for {kind.fields[i]} of the {label}, "
                    f"found {shown!r}",
                    item.line + 1,
                )
            tokens[i] = _Token(value, item.line - first, item.start, item.end, item.simple)
        last = scanner.index
        r = Record(kind, label)
        values = [tok.value if tok is not None else carried[i] for i, tok in enumerate(tokens)]
        r._values[:] = values
        object.__setattr__(r, "_lines", src.lines[first:last + 1])
        object.__setattr__(r, "_tokens", tokens)
        object.__setattr__(r, "_line", first + 1)
        object.__setattr__(r, "_tail", src.lines[last][0][scanner.pos:])
        return r

    def record(self, group: Group, name: str, kind: _Kind, label: str, carried=None, why=""):
        r = self.read_record(kind, label, carried or kind.defaults)
        group._parts[name] = r
        return r

    def table(self, group: Group, name: str, label: str, row_label: str, count=None,
              own_count=None, row_kind=None, row_group=None, header_kind=None, why=""):
        """A table whose count is field `count[1]` of record `count[0]`, or the
        first field of its own count record of kind `own_count`."""
        if own_count is not None:
            rec = self.read_record(own_count, f"{own_count.name} of the {label}",
                                   own_count.defaults)
            field = own_count.fields[0] if own_count.fields[0] != "UNUSED" else own_count.fields[1]
            t = Table(label, row_label, rec, field, True, row_kind, row_group, header_kind)
        else:
            t = Table(label, row_label, count[0], count[1], False, row_kind, row_group,
                      header_kind)
        group._parts[name] = t
        return t

    def count(self, table: Table) -> int:
        return max(table._count_record[table._count_field], 0)

    def header(self, table: Table, label: str) -> Record:
        table._header = self.read_record(table._header_kind, label, table._header_kind.defaults)
        return table._header

    def row_record(self, table: Table, i: int, label: str, carried=None) -> Record:
        kind = table._row_kind
        r = self.read_record(kind, label, carried or kind.defaults)
        table._rows.append(r)
        return r

    def row_group(self, table: Table, i: int, label: str) -> Group:
        g = Group(table._row_group, label)
        table._rows.append(g)
        return g

    def done(self, table: Table):
        pass


class _Writer:
    """The walk that writes a problem's records in the order the engine
    reads them, checking that its counts and options ask for exactly them."""

    reading = False

    def __init__(self, keep_layout: bool):
        self.keep = keep_layout
        self.pieces: list[str] = []
        self.visited: set[int] = set()

    def emit(self, text: str):
        if not text:
            return
        if self.pieces:
            prev = self.pieces[-1]
            if not prev.endswith(("\n", "\r")):
                self.pieces[-1] = prev + "\n"
            elif prev.endswith("\r") and text.startswith("\n"):
                # A lone carriage return before a line feed would become one
                # line end and swallow the line that follows.
                self.pieces[-1] = prev + "\n"
        self.pieces.append(text)

    def text(self) -> str:
        return "".join(self.pieces)

    def _part(self, group: Group, name: str, label: str, why: str, expected):
        part = group._parts.get(name)
        if part is None:
            reason = f" ({why})" if why else ""
            raise RecordError(
                f"the engine reads the {label} here{reason}, which {group._label} does not hold"
            )
        if not isinstance(part, expected):
            raise RecordError(f"{name} of the {group._label} must be a {expected.__name__}")
        self.visited.add(id(part))
        return part

    def title(self, group: Group, name: str, label: str) -> Record:
        r = self._part(group, name, f"title record of the {label}", "", Record)
        self.emit(r._text(None, self.keep))
        return r

    def record(self, group: Group, name: str, kind: _Kind, label: str, carried=None, why=""):
        r = self._part(group, name, label, why, Record)
        if r._kind is not kind:
            raise RecordError(f"{name} of the {group._label} must be a {kind.name}")
        self.emit(r._text(carried or kind.defaults, self.keep))
        return r

    def table(self, group: Group, name: str, label: str, row_label: str, count=None,
              own_count=None, row_kind=None, row_group=None, header_kind=None, why=""):
        t = self._part(group, name, label, why, Table)
        if own_count is not None:
            self.emit(t._count_record._text(own_count.defaults, self.keep))
        return t

    def count(self, table: Table) -> int:
        n = table._count_record[table._count_field]
        rows = len(table._rows)
        if max(n, 0) != rows:
            raise RecordError(
                f"{table._count_field} = {n} announces {max(n, 0)} rows of the "
                f"{table._label}, which holds {rows}"
            )
        return rows

    def header(self, table: Table, label: str) -> Record:
        r = table._header
        if r is None:
            raise RecordError(f"the {table._label} has rows but no {label}")
        self.emit(r._text(r._kind.defaults, self.keep))
        return r

    def row_record(self, table: Table, i: int, label: str, carried=None) -> Record:
        r = table._rows[i]
        self.visited.add(id(r))
        self.emit(r._text(carried or r._kind.defaults, self.keep))
        return r

    def row_group(self, table: Table, i: int, label: str) -> Group:
        g = table._rows[i]
        self.visited.add(id(g))
        return g

    def done(self, table: Table):
        pass

    def check_all_read(self, group: Group):
        """Every record the group holds was written where the engine reads it."""
        for name, part in group._parts.items():
            if id(part) not in self.visited:
                if isinstance(part, Table) and not part._rows:
                    continue
                raise RecordError(
                    f"the engine does not read {name} of {group._label} under its counts "
                    f"and options: remove it, or set the count or option that asks for it"
                )
            if isinstance(part, Table):
                for row in part._rows:
                    if isinstance(row, Group):
                        self.check_all_read(row)
            elif isinstance(part, Group):
                self.check_all_read(part)


class _FieldValues:
    """The integer values of the fields read so far in a problem, by name,
    for the counts and conditions of the input description."""

    def __init__(self):
        self.holders: dict[str, Record] = {}

    def note(self, record: Record):
        for name in record._kind.fields:
            self.holders[name] = record

    def get(self, name: str, default=0):
        r = self.holders.get(name)
        if r is None:
            return default
        v = r[name]
        return v if isinstance(v, int) and not isinstance(v, bool) else default


class _Walk:
    """One problem's records in the order the input description gives them;
    `io` reads them from the file or writes them from the problem."""

    def __init__(self, io, p: Problem):
        self.io = io
        self.p = p
        self.values = _FieldValues()
        self.carried: dict[str, Record] = {}

    def holds(self, condition: str) -> bool:
        return _grammar.condition_holds(condition, self.values)

    def items(self, group: Group, items, why: str, in_row: bool):
        for item in items:
            self.one(group, item, why, in_row)

    def one(self, group: Group, item: dict, why: str, in_row: bool):
        if "read" in item:
            self.read(group, item, why, in_row)
        elif "table" in item:
            self.table(group, item, why, in_row)
        elif "end_run_when" in item:
            if self.holds(item["end_run_when"]):
                raise _RunEnds
        elif "when" in item:
            if self.holds(item["when"]):
                self.items(group, item["then"], item.get("why", why), in_row)
            elif "else" in item:
                self.items(group, item["else"], why, in_row)
        elif "for_each" in item:
            rows = group._parts.get(item["for_each"])
            for row in (rows._rows if isinstance(rows, Table) else []):
                self.items(row, item["rows"], why, True)

    def label(self, group: Group, text: str, in_row: bool) -> str:
        return f"{text} of {group._label}" if in_row else text

    def read(self, group: Group, item: dict, why: str, in_row: bool) -> Record:
        kind = _KINDS[item["read"]]
        if kind is _TITLE:
            r = self.io.title(group, item["as"], group._label)
        else:
            label = self.label(group, item.get("label", kind.name), in_row)
            kept = self.carried.get(kind.key) if item.get("carried") else None
            r = self.io.record(group, item["as"], kind, label, kept._values if kept else None,
                               why=why)
            if item.get("carried"):
                self.carried[kind.key] = r
        self.values.note(r)
        return r

    def table(self, group: Group, item: dict, why: str, in_row: bool):
        io = self.io
        label = self.label(group, item["label"], in_row)
        row_label = item["row_label"]
        rows = item["rows"]
        single = len(rows) == 1 and "read" in rows[0]
        row_kind = _KINDS[rows[0]["read"]] if single else None
        row_group = None if single else row_label
        header_kind = _KINDS[item["header"]["read"]] if "header" in item else None
        if "count_record" in item:
            t = io.table(group, item["table"], label, row_label,
                         own_count=_KINDS[item["count_record"]["read"]], row_kind=row_kind,
                         row_group=row_group, header_kind=header_kind, why=why)
            self.values.note(t._count_record)
            if "end_run_when" in item and self.holds(item["end_run_when"]):
                raise _RunEnds
        else:
            holder = self.values.holders.get(item["count"])
            t = io.table(group, item["table"], label, row_label,
                         count=(holder, item["count"]), row_kind=row_kind, row_group=row_group,
                         header_kind=header_kind, why=why)
        n = io.count(t)
        if n > 0 and header_kind is not None:
            self.values.note(io.header(t, header_kind.name))
        carried = None
        for i in range(n):
            name = self.label(group, f"{row_label} {i + 1}", in_row)
            if single:
                kept = carried._values if (carried is not None and item.get("carried")) else None
                carried = io.row_record(t, i, name, kept)
                self.values.note(carried)
            else:
                g = io.row_group(t, i, name)
                self.items(g, rows, why, True)
        io.done(t)


def _walk_problem(io, p: Problem):
    """The records of one problem in the order the engine reads them, as the
    input description gives them."""
    _Walk(io, p).items(p, _GRAMMAR["problem"], "", False)


# ---- entry points -----------------------------------------------------------------------


def parse(text: str) -> InputFile:
    """The problems of the input data file `text`. Raises RecordError naming
    the line where the file cannot be read as the engine reads it."""
    if isinstance(text, (bytes, bytearray)):
        text = bytes(text).decode(_ENCODING, _ERRORS)
    src = _Source(text)
    if not src.lines:
        raise RecordError("the file is empty: expected the title record of problem 1", 1)
    reader = _Reader(src)
    problems = []
    while True:
        number = len(problems) + 1
        p = Problem("problem", f"problem {number}")
        problems.append(p)
        try:
            _walk_problem(reader, p)
        except _RunEnds:
            break
        if _run_ends(p):
            break
    trailing = "".join(c + e for c, e in src.lines[src.pos:])
    return InputFile(problems, trailing)


def read(path) -> InputFile:
    """The problems of the input data file at `path`."""
    with open(os.fspath(path), "rb") as f:
        data = f.read()
    return parse(data.decode(_ENCODING, _ERRORS))
