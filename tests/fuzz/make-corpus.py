#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: a few valid PLUGINSTATE blobs and some damaged ones.

The first byte of each file is the fuzzer's mode: 0 = the rest is a whole blob,
1 = the rest is XML text that the fuzzer wraps in a blob header itself.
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


if __name__ == "__main__":
    main()
