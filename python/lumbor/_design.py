"""Design answers of one input: the factor of safety by strength reduction, the
required embedment, the bending utilisation and the tie-back forces."""

import json
import math
import numbers
from types import SimpleNamespace

from lumbor._loader import engine

DEFAULT_TARGET = 1.5


def _numbered(values, what):
    """A mapping of numbers from 1 to positive finite values, as the engine takes it."""
    out = {}
    for key, value in dict(values or {}).items():
        if isinstance(key, bool) or not isinstance(key, numbers.Integral) or key < 1:
            raise ValueError(f"{what}: {key!r} is no number from 1")
        if (isinstance(value, bool) or not isinstance(value, numbers.Real)
                or not math.isfinite(value) or value <= 0):
            raise ValueError(f"{what} {key}: {value!r} is no positive number")
        out[int(key)] = float(value)
    return out


def _record(value):
    """The JSON section as nested records: objects become namespaces whose
    attributes are the document's keys."""
    if isinstance(value, dict):
        return SimpleNamespace(**{k: _record(v) for k, v in value.items()})
    if isinstance(value, list):
        return [_record(v) for v in value]
    return value


def design(text, *, fos=True, embedment=True, target=DEFAULT_TARGET, yield_stress=None,
           anchor_capacity=None):
    """The design answers of the input data `text` (str or bytes).

    fos: search the factor of safety by strength reduction, per problem.
    embedment, target: search the shortest wall whose every stage has a factor
    of at least `target`.
    yield_stress: {cross section number: yield stress} for the utilisation.
    anchor_capacity: {tie back number: capacity per tie back}.

    Returns a record with the fields of the results document's "design"
    section (host/results.schema.json): factor_of_safety, embedment,
    utilisation, tie_backs, notes, runs."""
    if isinstance(text, bytes):
        text = text.decode("utf-8", errors="surrogateescape")
    if not isinstance(text, str):
        raise TypeError(f"the input must be str or bytes, not {type(text).__name__}")
    if (isinstance(target, bool) or not isinstance(target, numbers.Real)
            or not math.isfinite(target) or not 0 < target <= 20):
        raise ValueError(f"the embedment target {target!r} is not a factor above 0 and at most 20")
    section = engine().design(
        text.encode("utf-8", errors="surrogateescape").decode("utf-8", errors="replace"),
        bool(fos), float(target) if embedment else None,
        _numbered(yield_stress, "yield stress of cross section"),
        _numbered(anchor_capacity, "capacity of tie back"))
    return _record(json.loads(section))
