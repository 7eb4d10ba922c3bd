#!/usr/bin/env python3
"""The benchmark's numpy peer: what a user would write instead of quarnex.

It reads a database as docs/database-format.md describes it, with h5py, and
writes the lines of the whole configuration (EXTRACT_FIELD EXTRACT_ALL
EXTRACT_FIELD_COMPONENTS ENGINEERING_MAX ENGINEERING_MIN PERCENTAGE=5) by the
program's rules: each block's `data` read with read_direct into buffers kept
from one block to the next, Mises values in single precision in place, and
one np.partition with both ranks per list.

    bench/peer.py DATABASE OUT              writes the lines to OUT
    bench/peer.py DATABASE OUT --check P    and fails unless OUT equals P
"""

import sys

import h5py
import numpy as np

PERCENTAGE = 5.0
FLT_MAX = float(np.finfo(np.float32).max)
DBL_MAX = float(np.finfo(np.float64).max)
VECTOR = 3
TENSOR_KINDS = range(5, 10)
MISES = 4
SLOTS = ("11", "22", "33", "12", "13", "23")


class Buffers:
    """Arrays grown to the largest block and kept from one block to the next."""

    def __init__(self):
        self.arrays = {}

    def get(self, name, n, dtype):
        array = self.arrays.get((name, dtype))
        if array is None or array.size < n:
            array = np.empty(max(n, 1), dtype=dtype)
            self.arrays[(name, dtype)] = array
        return array[:n]


buffers = Buffers()


def text(value):
    if isinstance(value, bytes):
        return value.decode().rstrip("\0").rstrip(" ")
    return str(value)


def texts(values):
    return [text(v) for v in values]


def number(value):
    """A value as C++ streams a double by default: six significant digits."""
    value = float(value)
    if np.isnan(value):
        return "-nan" if np.signbit(value) else "nan"
    if np.isinf(value):
        return "-inf" if value < 0 else "inf"
    return "%g" % value


def percentile_rank(n):
    rank = (PERCENTAGE * n) / 100.0
    if n <= 0 or not rank > 0.0:
        return 0
    return n if rank >= n else int(rank)


class Range:
    """Running maximum and minimum with strict tests: a NaN never enters."""

    def __init__(self, start):
        self.max, self.min = -start, start
        self.nan = False  # whether a NaN was met

    def take(self, values):
        if values.size == 0:
            return
        top, bottom = values.max(), values.min()
        if np.isnan(top):
            self.nan = True
            numbers = values[~np.isnan(values)]
            if numbers.size == 0:
                return
            top, bottom = numbers.max(), numbers.min()
        if top > self.max:
            self.max = float(top)
        if bottom < self.min:
            self.min = float(bottom)


def engineering(values, start):
    """(enggmin, enggmax) of a list: its values at the percentile rank from
    each end, or its own extremes where the rank is 0; None without values.
    Reorders `values`."""
    n = values.size
    if n == 0:
        return None
    own = Range(start)
    own.take(values)
    p = min(percentile_rank(n), n)
    if p == 0:
        return own.min, own.max
    if own.nan:  # the program ranks the numbers; a rank beyond them names a NaN
        values = values[~np.isnan(values)]
        if p > values.size:
            return float("nan"), float("nan")
    n = values.size
    values.partition((p - 1, n - p))
    return float(values[p - 1]), float(values[n - p])


class Group:
    def __init__(self):
        self.max, self.min, self.enggmax, self.enggmin = -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX

    def merge(self, mx, mn, emx, emn):
        if mx > self.max:
            self.max = mx
        if mn < self.min:
            self.min = mn
        if emx > self.enggmax:
            self.enggmax = emx
        if emn < self.enggmin:
            self.enggmin = emn


class Component:
    """The program's running statistics of one component across blocks."""

    def __init__(self):
        self.max, self.min, self.enggmax, self.enggmin = -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX

    def take(self, values):
        extremes = Range(DBL_MAX)
        extremes.take(values)
        if extremes.max > self.max:
            self.max = extremes.max
        if extremes.min < self.min:
            self.min = extremes.min


def slot_of(label):
    return SLOTS.index(label[-2:]) if len(label) >= 2 and label[-2:] in SLOTS else -1


def slot_columns(labels, width):
    present = [False] * 6
    for label in labels:
        if slot_of(label) >= 0:
            present[slot_of(label)] = True
    columns, following = [-1] * 6, 0
    for s in range(6):
        if present[s]:
            if following < width:
                columns[s] = following
            following += 1
    return columns


def mises_columns(labels):
    columns = [-1] * 6
    for c, label in enumerate(labels):
        if slot_of(label) >= 0 and columns[slot_of(label)] < 0:
            columns[slot_of(label)] = c
    return columns


def mises_values(data, rows, labels):
    """Mises values of the first `rows` rows in single precision, in kept buffers."""
    columns = mises_columns(labels)
    width = data.shape[1]
    slots = []
    for s in range(6):
        column = columns[s]
        slot = buffers.get("slot%d" % s, rows, np.float32)
        if 0 <= column < width:
            np.copyto(slot, data[:rows, column], casting="unsafe")
        else:
            slot.fill(0)
        slots.append(slot)
    s11, s22, s33, s12, s13, s23 = slots
    a = buffers.get("a", rows, np.float32)
    b = buffers.get("b", rows, np.float32)
    out = buffers.get("mises", rows, np.float32)
    np.subtract(s11, s22, out=a)
    np.multiply(a, a, out=out)
    np.subtract(s22, s33, out=a)
    np.multiply(a, a, out=a)
    out += a
    np.subtract(s33, s11, out=a)
    np.multiply(a, a, out=a)
    out += a
    out *= np.float32(0.5)
    np.multiply(s12, s12, out=a)
    np.multiply(s13, s13, out=b)
    a += b
    np.multiply(s23, s23, out=b)
    a += b
    a *= np.float32(3.0)
    out += a
    np.sqrt(out, out=out)
    return out


class Block:
    def __init__(self, group, field):
        attrs = group.attrs
        self.group = group
        self.type = int(attrs["type"]) if "type" in attrs else field.type
        self.labels = texts(attrs["componentLabels"]) if "componentLabels" in attrs else field.labels
        self.base_type = text(attrs["baseElementType"])
        self.double = int(attrs["precision"]) != 0
        self.length = max(int(attrs["length"]), 0)
        self.width = max(int(attrs["width"]), 0)
        self.elements = int(attrs["numberOfElements"])
        self.element_based = self.elements != 0 and "elementLabels" in group

    def read(self):
        dataset = self.group["data"]
        dtype = np.float64 if self.double else np.float32
        flat = buffers.get("data", self.length * self.width, dtype)
        target = flat.reshape(dataset.shape)
        if flat.size:
            dataset.read_direct(target)
        return flat.reshape(self.length, self.width)


class Field:
    def __init__(self, group):
        attrs = group.attrs
        self.name = text(attrs["name"])
        self.type = int(attrs["type"])
        self.labels = texts(attrs["componentLabels"])
        self.invariants = [int(v) for v in np.atleast_1d(attrs["validInvariants"])]
        blocks = group["blocks"]
        self.blocks = [Block(blocks[str(b)], self) for b in range(len(blocks))]


def block_statistics(block, field, quantity, vector, tensor):
    single = not block.double
    start = FLT_MAX if single else DBL_MAX
    rows = block.length
    if block.element_based:
        rows = block.elements * (block.length // block.elements) if block.elements > 0 else 0
    is_tensor = block.type in TENSOR_KINDS
    tensor_elements = block.element_based and is_tensor
    mises_override = block.element_based and MISES in field.invariants
    columns = slot_columns(block.labels, block.width) if is_tensor else [-1] * 6

    runs_on = not block.element_based and single
    for c in range(3):
        if runs_on:
            vector[c].enggmax, vector[c].enggmin = -DBL_MAX, DBL_MAX
        else:
            vector[c].max, vector[c].min = -DBL_MAX, DBL_MAX
    if block.element_based or is_tensor:
        for s in range(6):
            tensor[s].max, tensor[s].min = -DBL_MAX, DBL_MAX

    characteristic, mises_range = Range(start), Range(FLT_MAX)
    main_list = None  # the Mises or the row list, in a buffer of its own
    lists = {}  # component index -> values of that component's list
    if rows > 0:
        data = block.read()[:rows]
        mises = mises_values(data, rows, block.labels) if tensor_elements or mises_override else None
        if tensor_elements:
            characteristic.take(mises)
            mises_range.take(mises)
            main_list = mises
            for s in range(6):
                if columns[s] >= 0:
                    tensor[s].take(data[:, columns[s]])
                    lists[s] = data[:, columns[s]]
        elif block.type == VECTOR:
            magnitude = buffers.get("magnitude", rows, data.dtype)
            square = buffers.get("square", rows, data.dtype)
            magnitude.fill(0)
            for c in range(block.width):
                np.multiply(data[:, c], data[:, c], out=square)
                magnitude += square
            np.sqrt(magnitude, out=magnitude)
            characteristic.take(magnitude)
            main_list = magnitude
            for c in range(min(block.width, 3)):
                vector[c].take(data[:, c])
                lists[c] = data[:, c]
        elif block.width > 0:
            characteristic.take(data)
            main_list = kept_copy(data[:, block.width - 1], "rows")
            if is_tensor:
                for s in range(6):
                    if columns[s] >= 0:
                        tensor[s].take(data[:, columns[s]])
                        lists[s] = data[:, columns[s]]
        if mises_override and not tensor_elements:
            mises_range.take(mises)

    engg_start = FLT_MAX if single or tensor_elements else DBL_MAX
    engg_min, engg_max = engg_start, -engg_start
    if main_list is not None:
        list_start = FLT_MAX if tensor_elements else start
        found = engineering(main_list, list_start)
        if found:
            engg_min, engg_max = found
    if block.type == VECTOR:
        for c, values in lists.items():
            found = engineering(kept_copy(values), start)
            if found:
                vector[c].enggmin, vector[c].enggmax = found
    if is_tensor:
        for s in range(6):
            tensor[s].enggmax, tensor[s].enggmin = -DBL_MAX, DBL_MAX
            if s in lists:
                found = engineering(kept_copy(lists[s]), start)
                if found:
                    tensor[s].enggmin, tensor[s].enggmax = found
    extremes = mises_range if mises_override else characteristic
    quantity.merge(extremes.max, extremes.min, engg_max, engg_min)


def kept_copy(values, name="list"):
    """A contiguous copy of a column in a kept buffer, for the partition."""
    copy = buffers.get(name, values.size, values.dtype)
    np.copyto(copy, values)
    return copy


def line(out, key, value):
    out.append("%s\t%s\n" % (key, number(value)))


def group_lines(out, base, group):
    for name, value in (("max", group.max), ("min", group.min),
                        ("enggmax", group.enggmax), ("enggmin", group.enggmin)):
        line(out, base + "__" + name, value)


def clean(name):
    return name.replace("-", "_").replace(" ", "_")


def field_lines(out, step_name, increment, field):
    if not field.blocks:
        return
    quantity = Group()
    vector = [Component() for _ in range(3)]
    tensor = [Component() for _ in range(6)]
    whole_vector = [Group() for _ in range(3)]
    whole_tensor = [Group() for _ in range(6)]
    present = [False] * 6
    springs = [("SPRING" in b.base_type) for b in field.blocks]
    without_springs = springs[0] and not all(springs)
    lines_type = 0
    for block, spring in zip(field.blocks, springs):
        lines_type = block.type
        if block.type in TENSOR_KINDS:
            for label in block.labels:
                if slot_of(label) >= 0:
                    present[slot_of(label)] = True
        if without_springs and spring:
            continue
        block_statistics(block, field, quantity, vector, tensor)
        for whole, part in zip(whole_vector + whole_tensor, vector + tensor):
            whole.merge(part.max, part.min, part.enggmax, part.enggmin)

    prefix = "%s__Frame_%d__%s" % (clean(step_name), increment, clean(field.name))
    if lines_type in TENSOR_KINDS:
        group_lines(out, prefix + "__mises", quantity)
        for s in range(6):
            if present[s]:
                group_lines(out, prefix + "__" + SLOTS[s], whole_tensor[s])
    elif lines_type == VECTOR:
        group_lines(out, prefix + "__mag", quantity)
        for c in range(3):
            line(out, "%s__%d__max" % (prefix, c + 1), whole_vector[c].max)
            line(out, "%s__%d__min" % (prefix, c + 1), whole_vector[c].min)
        for statistic in ("enggmax", "enggmin"):
            for c in range(3):
                line(out, "%s__%d__%s" % (prefix, c + 1, statistic), getattr(whole_vector[c], statistic))
    else:
        group_lines(out, prefix, quantity)


def members(group, name):
    if name not in group:
        return []
    repository = group[name]
    return [repository[str(i)] for i in range(len(repository))]


def database_lines(path):
    out = []
    with h5py.File(path, "r") as database:
        for step in members(database, "steps"):
            step_name = text(step.attrs["name"])
            for frame in members(step, "frames"):
                increment = int(frame.attrs["incrementNumber"])
                for field in members(frame, "fieldOutputs"):
                    field_lines(out, step_name, increment, Field(field))
    return "".join(out)


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--check"):
        sys.stderr.write(__doc__)
        return 2
    lines = database_lines(argv[1])
    with open(argv[2], "w") as out:
        out.write(lines)
    if len(argv) == 5:
        with open(argv[4]) as expected:
            if expected.read() != lines:
                sys.stderr.write("bench/peer.py: the lines differ from %s (see %s)\n" % (argv[4], argv[2]))
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
