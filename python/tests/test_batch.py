"""Many runs at once, over threads and over a local Dask cluster, give what the
same runs give one by one, in the order of the inputs."""

import numpy as np
import pytest

import lumbor
from conftest import EPOCH, ROOT, assert_same_data

TIED = ROOT / "examples" / "tied-soldier-pile.dat"
# The tie back of the tied soldier-pile wall: depth, area, E, length, angle,
# spacing and prestress (kN).
TIE_BACK = "1.5 0.0005 2.0E8 8.0 15.0 2.5 200.0"
MALFORMED = "WALL\n1 x 0\n"


def variant(prestress):
    text = TIED.read_text()
    assert TIE_BACK in text
    return text.replace(TIE_BACK, f"1.5 0.0005 2.0E8 8.0 15.0 2.5 {prestress!r}")


# 1,000 prestresses from 0 to 999 kN.
VARIANTS = [variant(float(k)) for k in range(1000)]


@pytest.fixture(scope="module")
def one_by_one():
    return [lumbor.run(text, source_date_epoch=EPOCH) for text in VARIANTS]


@pytest.fixture(scope="module")
def dask_client():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                  memory_limit=0,
                                  silence_logs=40) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def same(results, expected):
    assert len(results) == len(expected)
    for k, (got, want) in enumerate(zip(results, expected)):
        assert_same_data(got, want, f"input {k}")


def test_variants_differ_as_their_prestress(one_by_one):
    """The variants are different walls: the horizontal tie-back force changes
    with the prestress, and the runs all ended normally."""
    assert all(r.ok for r in one_by_one)
    forces = np.array([r.problems[0].tie_backs[0]["horizontal_force_per_station"]
                       for r in one_by_one])
    assert len(np.unique(forces)) > 900


def test_threads_give_the_results_one_by_one(one_by_one):
    same(lumbor.batch(VARIANTS, workers=8, source_date_epoch=EPOCH), one_by_one)


@pytest.mark.parametrize("chunk_size", [None, 64])
def test_dask_cluster_gives_the_results_one_by_one(one_by_one, dask_client, chunk_size):
    results = lumbor.batch(VARIANTS, client=dask_client, chunk_size=chunk_size,
                           source_date_epoch=EPOCH)
    same(results, one_by_one)


class Record:
    """Stands for a lumbor.records.InputFile: an input written by to_text()."""

    def __init__(self, text):
        self.text = text

    def to_text(self):
        return self.text


def mixed_inputs():
    """Inputs of every kind, one malformed among them."""
    from lumbor import records
    return [VARIANTS[10], MALFORMED, TIED, Record(VARIANTS[20]), VARIANTS[30].encode(),
            records.parse(VARIANTS[40])]


def test_malformed_input_gives_its_message_while_the_others_run(one_by_one, dask_client):
    alone = lumbor.run(MALFORMED)
    assert not alone.ok and "INVALID INTEGER 'x' AT LINE 2" in alone.error
    file_run = lumbor.run_file(TIED, source_date_epoch=EPOCH)
    expected = [one_by_one[10], alone, file_run, one_by_one[20], one_by_one[30], one_by_one[40]]
    for results in (lumbor.batch(mixed_inputs(), workers=3, source_date_epoch=EPOCH),
                    lumbor.batch(mixed_inputs(), client=dask_client, chunk_size=2,
                                 source_date_epoch=EPOCH)):
        assert [r.ok for r in results] == [True, False, True, True, True, True]
        assert results[1].error == alone.error
        # The file keeps its name in the report, as when run alone.
        assert results[2].name == str(TIED)
        same(results, expected)


def test_empty_batch_gives_no_results(dask_client):
    assert lumbor.batch([]) == []
    assert lumbor.batch([], client=dask_client) == []
