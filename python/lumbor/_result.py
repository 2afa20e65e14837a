"""The results of one run as plain Python data.

A Result holds only str, int, float, bool, None, lists, dicts and NumPy arrays,
so it pickles and travels between processes (a Dask cluster) as it is. The
texts made from the results (the JSON document, the summary, the summary rows)
are made by the engine's own code from that data.
"""

from lumbor._loader import engine as _engine_module

# Run ends that are no failure of the run: the run went to its end, or stopped
# where the input asked it to by a negative count.
_NORMAL_ENDS = ("finished", "negative_count")

# Run ends that no input data file can cause: the engine failed.
_FAILED_ENDS = ("unexpected", "not_started", "write_failed")


# Tables of a result not made yet from its record.
_NOT_MADE = object()


class EngineError(RuntimeError):
    """The engine failed in a way that no input should make it fail."""


class Problem:
    """One problem of a run: a single analysis, a stage, or the long-term problem.

    Its attributes carry the names of the JSON document's problem object:
    number, kind ("single", "stage", "long_term"), NSTAGE, title, heading,
    units (the unit names, by quantity), increments, increment_length,
    excavation_depth, wall_width, tolerance, water_table_behind,
    water_table_in_front (depths in feet or metres; None without soil data), solved, valid (a results table exists),
    outcome (None when not solved), iterations, stations_beyond_limit,
    history and stations and earth_pressure (dicts of NumPy arrays by column),
    restraints, tie_backs, node_reactions, curves (the p-y curves the solver
    used, each with its points as arrays y and p), messages (dicts of kind and
    text) and extremes (the value of largest magnitude of the deflection,
    moment and shear, with its station and depth; None without results).
    """

    def __init__(self, data):
        self.__dict__.update(data)

    def __repr__(self):
        return (f"<lumbor.Problem {self.number} {self.kind} "
                f"{self.outcome or 'not solved'}: {self.heading!r}>")


class Result:
    """The results of one run of an input data file.

    end     how the run ended: "finished", "negative_count", "input_error" or
            "stopped", as the JSON document names it
    ok      the run ended normally (finished, or at a negative count)
    error   the message of an input error, or what stopped the run; else None
    problems, envelopes (the stage envelopes of a staged excavation, or None),
    console (what the run said on its console), report, plot and log (the
    texts, when asked for; else None), files (the names the report shows).

    The results travel as the engine's record in one string of bytes; the
    problems and envelopes are made from it when first looked at, so that a
    batch spends no time on tables nobody reads and a result pickles small.
    """

    def __init__(self, data, files):
        self.files = dict(files)
        self.end = data["end"]
        self.code = data["code"]
        self.ok = self.end in _NORMAL_ENDS
        self.stop_code = None
        if self.end == "input_error":
            self.error = data["text"]
        elif self.end == "stopped":
            self.stop_code = data["text"]
            self.error = f"the run stopped (code {data['text'] or 'none'})"
        else:
            self.error = None
        self.console = data["console"]
        self.report = data["report"]
        self.plot = data["plot"]
        self.log = data["log"]
        self._record = data["record"]
        self._problems = self._envelopes = _NOT_MADE

    # A result pickles as its record; its tables are made again where it lands.
    def __getstate__(self):
        return {k: v for k, v in self.__dict__.items() if k not in ("_problems", "_envelopes")}

    def __setstate__(self, state):
        # A record damaged on its way (a flipped byte in a stored pickle) is
        # refused here, with ValueError, rather than read as other results.
        record = state.get("_record")
        if not isinstance(record, bytes):
            raise ValueError("a lumbor Result without its results record cannot be loaded")
        _engine_module().check_record(record)
        self.__dict__.update(state)
        self._problems = self._envelopes = _NOT_MADE

    @property
    def name(self):
        """The name of the input data file, as the report shows it."""
        return self.files["input"]

    @property
    def problems(self):
        if self._problems is _NOT_MADE:
            self._problems = [Problem(p) for p in _engine_module().problems(self._record)]
        return self._problems

    @property
    def envelopes(self):
        if self._envelopes is _NOT_MADE:
            self._envelopes = _engine_module().envelopes(self._record)
        return self._envelopes

    def __repr__(self):
        return f"<lumbor.Result {self.name}: {self.end}, {len(self.problems)} problem(s)>"

    def to_json(self):
        """The results as the JSON document that `lumbor INPUT --json` writes."""
        return _engine_module().document(self._record, self.files)

    def summary_rows(self):
        """One dict per problem, with the columns of `lumbor batch --summary`:
        the outcome, the message of an error, the largest deflection, moment and
        shear with their depths and the tie-back forces. `file` is the input's
        name; a cell that does not apply is None."""
        return _engine_module().summary_rows(self._record, self.name)

    def summary(self):
        """The summary that `lumbor INPUT` prints: per problem the outcome, the
        largest deflection, moment and shear with their depths and the tie-back
        forces, then how the run ended."""
        text = _engine_module().summary(self._record)
        if self.end == "finished":
            closing = "The run ended normally."
        elif self.end == "negative_count":
            closing = "The run ended at a negative count in the input, as the input asks."
        elif self.end == "input_error":
            closing = f"The input has an error: {self.error}"
        else:
            closing = (f"The run stopped (code {self.stop_code or 'none'}); "
                       "the report holds the data read up to the stop.")
        return text + closing + "\n"


def result_of(data, files):
    """The Result of what the engine handed back, or EngineError when the engine
    itself failed."""
    if data["end"] in _FAILED_ENDS:
        reason = data["text"] or data["console"].strip() or "no reason given"
        raise EngineError(f"the engine failed on {files['input']} ({data['end']}): {reason}")
    return Result(data, files)
