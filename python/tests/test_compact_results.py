"""Results kept to the record: the summary rows and the tables asked for, the
same on threads and on a Dask cluster, and a few KB to send."""

import pickle

import numpy as np
import pytest

import lumbor
from conftest import EPOCH, EXAMPLES, ROOT

CANTILEVER = (ROOT / "examples" / "cantilever-sheet-pile.dat").read_text()
STAGED = (ROOT / "examples" / "staged-excavation-tied.dat").read_text()
MALFORMED = "WALL\n1 x 0\n"


@pytest.fixture(scope="module")
def dask_client():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                  memory_limit=0, silence_logs=40) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def test_record_alone_is_the_summary_rows_of_the_whole_result():
    for example in EXAMPLES:
        text = example.read_text()
        whole = lumbor.run(text, source_date_epoch=EPOCH)
        compact = lumbor.run(text, source_date_epoch=EPOCH, keep=("record",))
        assert isinstance(compact, lumbor.CompactResult), example.name
        assert (compact.end, compact.code, compact.ok, compact.error) == \
            (whole.end, whole.code, whole.ok, whole.error), example.name
        assert compact.summary_rows() == whole.summary_rows(), example.name
        assert compact.problems == [] and not hasattr(compact, "envelopes"), example.name
        assert compact.keep == ("record",)


def test_tables_asked_for_are_those_of_the_whole_result():
    whole = lumbor.run(STAGED, source_date_epoch=EPOCH)
    compact = lumbor.run(STAGED, source_date_epoch=EPOCH,
                         keep=("record", "stations", "tie_backs", "envelopes"))
    assert len(compact.problems) == len(whole.problems) == 3
    for got, want in zip(compact.problems, whole.problems):
        assert (got.number, got.kind, got.heading) == (want.number, want.kind, want.heading)
        assert got.stations.keys() == want.stations.keys()
        for column, values in want.stations.items():
            np.testing.assert_array_equal(got.stations[column], values, err_msg=column)
        assert not hasattr(got, "curves") and not hasattr(got, "history")
    assert compact.envelopes is not None
    np.testing.assert_array_equal(compact.envelopes["moment"]["max"],
                                  whole.envelopes["moment"]["max"])


def test_an_input_error_keeps_its_message():
    compact = lumbor.run(MALFORMED, keep=("record",))
    assert not compact.ok and compact.end == "input_error"
    assert "AT LINE 2" in compact.error
    assert compact.rows[0]["message"] == compact.error


@pytest.mark.parametrize("keep, error", [
    (("stations",), ValueError),           # "record" left out
    (("record", "report"), ValueError),   # not a table of the results
    ("record", TypeError),                # a name, not names
    (("record", 3), TypeError),
])
def test_a_keep_that_names_nothing_known_is_refused(keep, error):
    with pytest.raises(error):
        lumbor.run(CANTILEVER, keep=keep)
    with pytest.raises(error):  # refused before any run, on the caller's side
        lumbor.batch([CANTILEVER] * 3, workers=2, keep=keep)


def test_a_compact_result_pickles_in_a_few_kb():
    whole = lumbor.run(CANTILEVER, source_date_epoch=EPOCH)
    compact = lumbor.run(CANTILEVER, source_date_epoch=EPOCH, keep=("record",))
    whole_size = len(pickle.dumps(whole))
    compact_size = len(pickle.dumps(compact))
    assert compact_size < 8 * 1024, compact_size
    assert compact_size * 5 < whole_size, (compact_size, whole_size)
    again = pickle.loads(pickle.dumps(compact))
    assert again.summary_rows() == compact.summary_rows() and again.end == compact.end


def test_threads_and_cluster_give_the_compact_results_one_by_one(dask_client):
    inputs = [CANTILEVER, MALFORMED, STAGED] * 5
    keep = ("record", "stations")
    alone = [lumbor.run(t, source_date_epoch=EPOCH, keep=keep) for t in inputs]
    on_threads = lumbor.batch(inputs, workers=3, source_date_epoch=EPOCH, keep=keep)
    on_cluster = lumbor.batch(inputs, client=dask_client, chunk_size=4,
                              source_date_epoch=EPOCH, keep=keep)
    for results in (on_threads, on_cluster):
        assert [type(r) for r in results] == [lumbor.CompactResult] * len(inputs)
        for got, want in zip(results, alone):
            assert got.summary_rows() == want.summary_rows()
            assert len(got.problems) == len(want.problems)
            for p, q in zip(got.problems, want.problems):
                np.testing.assert_array_equal(p.stations["moment"], q.stations["moment"])
