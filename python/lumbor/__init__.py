"""lumbor from Python: analyse retaining walls in memory, one input or many.

    import lumbor
    result = lumbor.run(open("examples/cantilever-sheet-pile.dat").read())
    print(result.summary())
    moments = result.problems[0].stations["moment"]        # a NumPy array

    results = lumbor.batch(texts, workers=8)                # threads of this process
    results = lumbor.batch(texts, client=dask_client)       # a Dask cluster, in chunks
    answers = lumbor.design(text, yield_stress={1: 39000})  # factor of safety, embedment

A run reads no file and writes none; the engine runs with the interpreter's
lock released, so threads run side by side. Errors in an input come back as a
Result whose `ok` is False and whose `error` holds the report's message; a
failure of the engine itself raises EngineError.
"""

# The compiled extension lumbor._engine may lie in another folder of the import
# path than these modules (the build folder): the package spans both.
from pkgutil import extend_path as _extend_path

__path__ = _extend_path(__path__, __name__)

from lumbor._result import EngineError, Problem, Result  # noqa: E402
from lumbor._compact import CompactProblem, CompactResult  # noqa: E402
from lumbor._run import run, run_file  # noqa: E402
from lumbor._batch import batch  # noqa: E402
from lumbor._design import design  # noqa: E402

__all__ = ["run", "run_file", "batch", "design", "Result", "Problem", "EngineError",
           "CompactResult", "CompactProblem"]
