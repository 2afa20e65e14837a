"""A run's results kept to what a study reads: how the run ended, the summary
rows and the tables asked for. A study of many variants sends a few KB per run
back from its workers instead of the whole record."""

# The tables a compact result may keep beside its summary rows: a problem's
# tables by the names of lumbor.Problem, and the stage envelopes of the run.
PROBLEM_TABLES = ("stations", "tie_backs", "restraints", "node_reactions", "earth_pressure",
                  "history", "curves", "messages", "extremes")
RUN_TABLES = ("envelopes",)


def kept(keep):
    """`keep` as the tuple of table names a compact result keeps beside its
    summary rows, or None for the whole Result. Raises ValueError or TypeError
    for a `keep` that names nothing known or leaves out "record"."""
    if keep is None:
        return None
    if isinstance(keep, (str, bytes)) or not hasattr(keep, "__iter__"):
        raise TypeError(f"keep takes a tuple of names such as (\"record\", \"stations\"), "
                        f"not {keep!r}")
    names = list(keep)
    if any(not isinstance(n, str) for n in names):
        raise TypeError(f"keep takes names (str), not {names!r}")
    known = ("record",) + PROBLEM_TABLES + RUN_TABLES
    unknown = [n for n in names if n not in known]
    if unknown:
        raise ValueError(f"keep names what a result may keep ({', '.join(known)}), "
                         f"not {', '.join(map(repr, unknown))}")
    if "record" not in names:
        raise ValueError("keep must hold \"record\": a compact result keeps at least how the "
                         "run ended and its summary rows")
    return tuple(dict.fromkeys(n for n in names if n != "record"))


class CompactProblem:
    """One problem of a compact result: its number, kind, heading, whether it
    was solved and has a valid solution, its outcome, and the tables kept (as
    lumbor.Problem holds them)."""

    def __init__(self, data):
        self.__dict__.update(data)

    def __repr__(self):
        return f"<lumbor.CompactProblem {self.number} {self.kind}: {self.heading!r}>"


class CompactResult:
    """The results of one run kept to how it ended and its summary rows.

    files, name, end, code, ok, error, stop_code   as lumbor.Result
    keep       the names kept, "record" first
    rows       the summary rows (summary_rows() gives them too)
    problems   one CompactProblem per problem, with the tables kept
    envelopes  the stage envelopes, when kept (else not an attribute)
    """

    def __init__(self, result, tables, rows=None):
        self.files = dict(result.files)
        self.end = result.end
        self.code = result.code
        self.ok = result.ok
        self.error = result.error
        self.stop_code = result.stop_code
        self.keep = ("record",) + tuple(tables)
        self.rows = result.summary_rows() if rows is None else rows
        own = [t for t in tables if t in PROBLEM_TABLES]
        self.problems = [
            CompactProblem({"number": p.number, "kind": p.kind, "heading": p.heading,
                            "solved": p.solved, "valid": p.valid, "outcome": p.outcome,
                            **{t: getattr(p, t) for t in own}})
            for p in result.problems] if own else []
        if "envelopes" in tables:
            self.envelopes = result.envelopes

    @property
    def name(self):
        """The name of the input data file, as the report shows it."""
        return self.files["input"]

    def summary_rows(self):
        """The rows of `lumbor batch --summary`, one dict per problem."""
        return self.rows

    def __repr__(self):
        return f"<lumbor.CompactResult {self.name}: {self.end}, {len(self.rows)} row(s)>"
