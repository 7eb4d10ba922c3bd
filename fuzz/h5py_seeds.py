"""Writes the seed databases of the damage loop (tools/damage_loop.py) with
h5py: the database of tests/odb/h5py_writer_check.py in h5py's oldest file
format (its default) and in the newest, each in format version 2 and in the
older version 1, whose history outputs keep one dataset per sample.

Usage: h5py_seeds.py DIRECTORY
"""

import os
import sys

import h5py

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "odb"))
import h5py_writer_check  # noqa: E402


def to_version_1(path):
    """Rewrites every history output as version 1 stores it: a group "samples"
    with datasets "0", "1", ... in place of "values" and "offsets"."""
    with h5py.File(path, "r+") as f:
        f.attrs["formatVersion"] = 1
        outputs = []
        f.visititems(lambda name, item: outputs.append(item)
                     if isinstance(item, h5py.Group) and "offsets" in item and "values" in item
                     and "historyOutputs" in name else None)
        for output in outputs:
            values = output["values"][()]
            offsets = output["offsets"][()]
            del output["values"], output["offsets"]
            samples = output.create_group("samples")
            for i in range(len(offsets) - 1):
                samples[str(i)] = values[offsets[i]:offsets[i + 1]]


def main(directory):
    os.makedirs(directory, exist_ok=True)
    for libver in ("earliest", "latest"):
        for version in (2, 1):
            path = os.path.join(directory, f"h5py-{libver}-v{version}.odb")
            h5py_writer_check.main(path, libver=libver)
            if version == 1:
                to_version_1(path)


if __name__ == "__main__":
    main(sys.argv[1])
