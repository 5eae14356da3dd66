#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: a few valid PLUGINSTATE blobs and some damaged ones, and
whole component states as a VST3 host hands them over, with damaged client trailers.

The first byte of each file is the fuzzer's mode: 0 = the rest is a whole blob,
1 = the rest is XML text that the fuzzer wraps in a blob header itself, 2 + 4 * n = the rest
is a component state given through a host stream that answers for its size in way n
(0 truthfully, 1 not at all, 2 four gigabytes, 3 half the real size).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")
MAGIC = 0x21324356

HEADER = '<?xml version="1.0" encoding="UTF-8"?>'
PARAMS = ('<ParameterState version="1"><SpindownModeTree version="1" spindownMode="{mode}"/>'
          '<SpindownTree version="1" isSpinningDown="{on}"/></ParameterState>')
CURVE = ('<CurveTree version="1" startPointX="0.0" startPointY="0.0" control1X="33.0" control1Y="20.0" '
         'control2X="66.0" control2Y="80.0" endPointX="100.0" endPointY="100.0"/>')
INTERNAL = ('<InternalState version="1">' + CURVE +
            '<FadeoutTree version="1" shouldFadeOut="{fade}"/>'
            '<PresetTree version="1" isPresetDirty="{dirty}" presetName="{name}"/></InternalState>')


def state(mode=1, on=0, fade=1, dirty=0, name="Default Preset", extra=""):
    return (HEADER + '<PLUGINSTATE version="1"{}>'.format(extra) + PARAMS.format(mode=mode, on=on)
            + INTERNAL.format(fade=fade, dirty=dirty, name=name) + "</PLUGINSTATE>")


def blob(text, declared=None):
    data = text.encode("utf-8")
    length = len(data) if declared is None else declared
    return struct.pack("<II", MAGIC, length & 0xFFFFFFFF) + data + b"\0"


def compressed_int(value):
    """JUCE's OutputStream::writeCompressedInt."""
    magnitude = -value if value < 0 else value
    data = b""
    while magnitude > 0:
        data += bytes([magnitude & 0xFF])
        magnitude >>= 8
    return bytes([len(data) | (0x80 if value < 0 else 0)]) + data


def juce_string(text):
    return text.encode("utf-8") + b"\0"


# The VST3 client's private data as it writes it: a value tree "JUCEPrivateData" with the bool
# property "Bypass" (a var of 1 byte: marker 3 = false, 2 = true) and no children. 29 bytes.
PRIVATE_DATA = (juce_string("JUCEPrivateData") + compressed_int(1) + juce_string("Bypass")
                + compressed_int(1) + bytes([3]) + compressed_int(0))
TRAILER_ID = b"JUCEPrivateData"


def component(plugin_blob, private=PRIVATE_DATA, size_field=None):
    """The plug-in's blob, then the client's trailer: 8 zero bytes, the private data, its size
    (8 bytes, little-endian) and the identifier."""
    size = len(private) if size_field is None else size_field
    return plugin_blob + b"\0" * 8 + private + struct.pack("<Q", size & 0xFFFFFFFFFFFFFFFF) + TRAILER_ID


COMPONENT_MODE = 2


def write(name, mode, payload):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([mode]) + payload)


def main():
    os.makedirs(OUT, exist_ok=True)
    default = state()
    write("valid-default", 0, blob(default))
    write("valid-spinup-dirty", 0, blob(state(mode=2, on=1, fade=0, dirty=1, name="Tape &amp; Vinyl &lt;1&gt;")))
    write("valid-factory-preset", 0, blob(state(extra=' pluginVersion="3.0.0"').replace(PARAMS.format(mode=1, on=0), '<ParameterState version="1"/>')))
    write("valid-with-trailer", 0, blob(default) + b"JUCEPrivateData" + b"\0" * 8)
    write("text-default", 1, default.encode("utf-8"))
    write("text-odd-values", 1, state(mode=-3, on="yes", fade="true", dirty="2").replace('control1X="33.0"', 'control1X="1e40"')
          .replace('endPointY="100.0"', 'endPointY="nan"').encode("utf-8"))
    write("text-missing-version", 1, default.replace('<CurveTree version="1" ', "<CurveTree ").encode("utf-8"))
    write("text-missing-properties", 1, default.replace(' control1Y="20.0"', "").replace(' presetName="Default Preset"', "").encode("utf-8"))
    write("text-unknown-trees", 1, default.replace("</PLUGINSTATE>", '<FutureTree version="2" a="b"><X/></FutureTree></PLUGINSTATE>').encode("utf-8"))
    write("truncated", 0, blob(default)[: len(default) // 2])
    write("absurd-length", 0, blob(default, declared=0xFFFFFFF0))
    write("zero-length", 0, blob(default, declared=0))
    write("wrong-magic", 0, b"VC2!" + blob(default)[4:])
    write("doctype", 1, b'<!DOCTYPE a [<!ENTITY e "&e;&e;">]><a>&e;</a>')
    write("not-xml", 1, b"\xff\xfe\x00garbage<<<>>>")
    write("text-cut-reference", 1, default.replace("</PLUGINSTATE>", "&#x").encode("utf-8"))

    # Whole component states, through each way the host's stream answers for its size.
    plugin_blob = blob(default)
    valid = component(plugin_blob)
    for answer, label in enumerate(["sized", "unsized", "claims-4gb", "claims-half"]):
        write("component-valid-" + label, COMPONENT_MODE + 4 * answer, valid)
    write("component-spinup-dirty", COMPONENT_MODE,
          component(blob(state(mode=2, on=1, fade=0, dirty=1, name="Tape &amp; Vinyl"))))

    # The trailer's size field: fitting, not fitting, and flipped bits.
    total = len(valid)
    fixed = 8 + 8 + len(TRAILER_ID)
    sizes = {
        "zero": 0, "one": 1, "one-less-than-written": len(PRIVATE_DATA) - 1,
        "largest-that-fits": total - fixed, "one-more-than-fits": total - fixed + 1,
        "all-bytes-before-the-size": total - 8 - len(TRAILER_ID),
        "one-more-than-the-data": total - 8 - len(TRAILER_ID) + 1, "hundreds-more": total + 500,
        "bit-33-flipped": (1 << 33) + len(PRIVATE_DATA), "highest-bit-set": (1 << 63) + len(PRIVATE_DATA),
        "all-ones": (1 << 64) - 1,
    }
    for label, size in sizes.items():
        write("component-trailer-size-" + label, COMPONENT_MODE, component(plugin_blob, size_field=size))

    # Private data whose counts and nesting no real value tree has.
    root = juce_string("JUCEPrivateData")
    hostile = {
        "property-count": root + compressed_int(0x7FFFFFFF),
        "child-count": root + compressed_int(0) + compressed_int(0x10000000),
        "negative-counts": root + compressed_int(-5) + compressed_int(-5),
        "binary-size": root + compressed_int(1) + juce_string("Bypass") + compressed_int(0x7FFFFFFF) + bytes([8]),
        "array-count": root + compressed_int(1) + juce_string("Bypass") + compressed_int(1) + bytes([7])
                       + compressed_int(0x7FFFFFFF),
        "nested-trees": (juce_string("a") + compressed_int(0) + compressed_int(1)) * 1200,
        "nested-arrays": root + compressed_int(1) + juce_string("Bypass")
                         + (compressed_int(1) + bytes([7]) + compressed_int(1)) * 1200,
    }
    for label, private in hostile.items():
        write("component-private-" + label, COMPONENT_MODE, component(plugin_blob, private=private))


if __name__ == "__main__":
    main()
