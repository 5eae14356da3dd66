#!/usr/bin/env python3
"""Prints the C++ table lines that store a literal text enciphered in resources/StoredTexts.cpp.

Usage: tools/encipher_text.py <roleName> <text> [salt]

<roleName> becomes the StoredTexts::Id enumerator (lowerCamelCase). Paste the first
printed line among the byte arrays, the second into the entries table, and add the
enumerator to StoredTexts::Id (before numTexts). The cipher must match
StoredTexts::decipher: a rotating 16-byte key mixed with the position and a per-text salt.
"""
import random
import sys

KEY = [0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x90, 0x3D, 0xA8, 0x42, 0xE7, 0x0F, 0xB6, 0x79, 0xD1]


def encipher(data: bytes, salt: int) -> bytes:
    return bytes(b ^ KEY[(i + salt) % len(KEY)] ^ ((i * 29 + salt * 7) & 0xFF) for i, b in enumerate(data))


def main() -> int:
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    role, text = sys.argv[1], sys.argv[2]
    salt = int(sys.argv[3]) if len(sys.argv) == 4 else random.randrange(1, 256)
    data = encipher(text.encode("utf-8"), salt)
    body = ", ".join(f"0x{b:02x}" for b in data)
    print(f"const std::uint8_t {role}Bytes[] = {{ {body} }};")
    print(f"{{ StoredTexts::Id::{role}, {salt}, {role}Bytes, sizeof ({role}Bytes) }},")
    return 0


if __name__ == "__main__":
    sys.exit(main())
