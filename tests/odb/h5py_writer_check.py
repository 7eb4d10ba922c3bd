"""Writes a database with h5py, following docs/database-format.md alone.

Usage: h5py_writer_check.py OUTPUT.odb [BREACH]

storage_h5py_test.cpp runs this script and expects the database to read back
as everyMember() of tests/odb/storage_fixtures.cpp, which the writer's round
trip uses too. With BREACH, a key of SET_BREACHES or NAME_BREACHES, the database breaks
one rule of the page and the test expects the reader to refuse it. The script mixes the forms the format page allows: h5py's
default int64 integers, fixed-length strings as NumPy bytes and as h5py's
fixed-length UTF-8 type, a NumPy boolean, flat and two-dimensional block data,
an empty block. It writes no variable-length string: the reader refuses them.
"""

import sys

import h5py
import numpy as np



def text(value):
    """One string, fixed-length: NumPy bytes of its UTF-8 encoding."""
    return np.bytes_(value.encode("utf-8"))


def texts(values):
    """A list of strings, fixed-length, as wide as the longest."""
    return np.array([value.encode("utf-8") for value in values], dtype="S")


def set_utf8(attrs, key, value):
    """Attribute `key`: one string in h5py's fixed-length UTF-8 type."""
    encoded = value.encode("utf-8")
    attrs.create(key, encoded, dtype=h5py.string_dtype("utf-8", max(1, len(encoded))))


def repository(parent, name, members, fill):
    """Repository group `name`: members named "0", "1", ... in order."""
    group = parent.create_group(name)
    for index, member in enumerate(members):
        fill(group.create_group(str(index)), member)


def write_set(group, member):
    name, entries = member
    group.attrs["name"] = text(name)
    group["instances"] = texts([instance for instance, _ in entries])
    offsets = [0]
    labels = []
    for _, entry_labels in entries:
        labels.extend(entry_labels)
        offsets.append(len(labels))
    group["offsets"] = np.array(offsets, dtype="i8")
    group["labels"] = np.array(labels, dtype="i8")


def write_sets(group, element_sets, node_sets):
    repository(group, "elementSets", element_sets, write_set)
    repository(group, "nodeSets", node_sets, write_set)


def write_instance(group, member):
    name, part, element_sets, node_sets = member
    set_utf8(group.attrs, "name", name)
    group.attrs["part"] = text(part)
    write_sets(group, element_sets, node_sets)


def write_part(group, member):
    name, element_sets, node_sets = member
    group.attrs["name"] = text(name)
    write_sets(group, element_sets, node_sets)


def write_output(group, member):
    name, samples = member
    group.attrs["name"] = text(name)
    values = [value for sample in samples for value in sample]
    offsets = np.cumsum([0] + [len(sample) for sample in samples])
    group["values"] = np.array(values, dtype="f4")
    group["offsets"] = offsets.astype("i8")


def write_region(group, member):
    name, description, point, outputs = member
    group.attrs["name"] = text(name)
    group.attrs["description"] = text(description)
    point_group = group.create_group("point")
    for key, value in zip(["node", "element", "ipNumber", "sectionPoint"], point[:4]):
        point_group.attrs[key] = value
    point_group.attrs["regionSet"] = text(point[4])
    repository(group, "historyOutputs", outputs, write_output)


def write_block(group, block):
    if "type" in block:
        group.attrs["type"] = block["type"]
    if "componentLabels" in block:
        group.attrs["componentLabels"] = texts(block["componentLabels"])
    for key in ["instance", "baseElementType"]:
        group.attrs[key] = text(block[key])
    for key in ["position", "precision", "length", "width", "numberOfElements"]:
        group.attrs[key] = block[key]
    group["data"] = block["data"]
    for key in ["elementLabels", "integrationPoints", "nodeLabels"]:
        if key in block:
            group[key] = np.array(block[key], dtype="i4")


def write_field(group, field):
    for key in ["name", "description"]:
        group.attrs[key] = text(field[key])
    group.attrs["componentLabels"] = field["componentLabels"]
    for key in ["type", "validInvariants", "isComplex", "locations"]:
        group.attrs[key] = field[key]
    repository(group, "blocks", field["blocks"], write_block)


def write_frame(group, member):
    description, increment, fields = member
    set_utf8(group.attrs, "description", description)
    group.attrs["incrementNumber"] = increment
    repository(group, "fieldOutputs", fields, write_field)


def write_step(group, step):
    group.attrs["name"] = text(step["name"])
    group.attrs["mass"] = step["mass"]
    for key in ["massCenter", "inertiaAboutCenter", "inertiaAboutOrigin"]:
        group.attrs[key] = np.array(step[key], dtype="f8")
    repository(group, "historyRegions", step["regions"], write_region)
    repository(group, "frames", step["frames"], write_frame)


STRESS = {
    "name": "S",
    "description": "Stress components",
    "type": 5,
    "componentLabels": texts(["S11", "S22", "S33", "S12"]),
    "validInvariants": np.arange(1, 8, dtype="i4"),
    "isComplex": 0,
    "locations": np.array([3, 2], dtype="i4"),
    "blocks": [
        {"position": 3, "instance": "PLATE-1", "baseElementType": "CPS4R", "precision": 0,
         "length": 2, "width": 4, "numberOfElements": 1,
         "data": np.array([[1.5, -2.25, 0, 4], [5, 6, 7, 8]], dtype="f4"),
         "elementLabels": [11, 11], "integrationPoints": [1, 2]},
        {"type": 6, "componentLabels": ["S11", "S22", "S12"], "position": 2,
         "instance": "PLATE-2", "baseElementType": "S4R", "precision": 1,
         "length": 1, "width": 3, "numberOfElements": 1,
         "data": np.array([1e-300, 2.5, -3], dtype="f8"),
         "elementLabels": [4], "integrationPoints": [3], "nodeLabels": [40]},
        {"position": 3, "instance": "PLATE-2", "baseElementType": "", "precision": 0,
         "length": 0, "width": 4, "numberOfElements": 0,
         "data": np.zeros((0, 4), dtype="f4")},
    ],
}

DISPLACEMENT = {
    "name": "U",
    "description": "Spatial displacement",
    "type": 3,
    "componentLabels": [np.bytes_("U1"), np.bytes_("U2")],
    "validInvariants": [0],
    "isComplex": np.bool_(True),
    "locations": [1],
    "blocks": [
        {"position": 1, "instance": "PLATE-1", "baseElementType": "", "precision": 0,
         "length": 3, "width": 2, "numberOfElements": 0,
         "data": np.arange(6, dtype="f4"), "nodeLabels": [7, 8, 9]},
    ],
}

TEMPERATURE = {
    "name": "NT11", "description": "", "type": 2, "componentLabels": np.array([], dtype="S1"),
    "validInvariants": [], "isComplex": 0, "locations": [], "blocks": [],
}

STEPS = [
    {"name": "Step-1 load", "mass": 2.5, "massCenter": [1, 2, 3],
     "inertiaAboutCenter": [1, 2, 3, 4, 5, 6], "inertiaAboutOrigin": [],
     "regions": [
         ("Node PLATE-1.7", "Node 7", (7, -1, 0, 0, ""),
          [("U1", [[1, 2], [], [3]]), ("RF1", [])]),
         ("Element PLATE-1.11 Int Point 3", "Element 11", (-1, 11, 3, 2, "SET-A"), []),
     ],
     "frames": [
         ("Increment 0: Step Time = 0.0", 0, []),
         ("Increment 1: Step Time = 1.0", 1, [STRESS, DISPLACEMENT, TEMPERATURE]),
     ]},
    {"name": "Step-2", "mass": -1.0, "massCenter": [], "inertiaAboutCenter": [],
     "inertiaAboutOrigin": [], "regions": [], "frames": [("", 7, [])]},
]


# Each set breach rewrites one set's "instances" with names its owner may not give.
SET_BREACHES = {
    "assembly-set": ("assembly/elementSets/0", ["PLATE-1", "PLATE-3"]),
    "instance-set": ("assembly/instances/0/elementSets/0", ["PLATE-2"]),
    "part-set": ("parts/0/nodeSets/0", ["PLATE-1"]),
}

# Each name breach gives one member a name that would break a line of params.txt
# for a reader that splits with str.splitlines().
NAME_BREACHES = {
    "step-line-separator": ("steps/0", "Step-1\u2028INJECTED__Mass"),
}


def breach(f, name):
    if name in NAME_BREACHES:
        path, value = NAME_BREACHES[name]
        f[path].attrs["name"] = text(value)
        return
    path, instances = SET_BREACHES[name]
    del f[path]["instances"]
    f[path]["instances"] = texts(instances)


def main(path, breach_name=None, libver="earliest"):
    """Writes the database; `libver` is h5py's file format bound ("earliest",
    h5py's default, or "latest")."""
    with h5py.File(path, "w", libver=libver) as f:
        f.attrs["formatVersion"] = 2
        f.attrs["name"] = text("plate")
        assembly = f.create_group("assembly")
        assembly.attrs["name"] = text("ASSEMBLY")
        write_sets(assembly, [("ALL", [("PLATE-1", [11, 12]), ("PLATE-2", [])])],
                   [("TIP", [("PLATE-1", [7])])])
        repository(assembly, "instances",
                   [("PLATE-1", "PLATE", [("OWN", [("PLATE-1", [11])])],
                     [("EDGE", [("", [8, 9])])]),
                    ("PLATE-2", "PLATE", [], [])],
                   write_instance)
        repository(f, "parts", [("PLATE", [("P-E", [("", [1])])], [("P-N", [("", [2, 3])])])],
                   write_part)
        repository(f, "steps", STEPS, write_step)
        if breach_name:
            breach(f, breach_name)


if __name__ == "__main__":
    main(*sys.argv[1:])
