# Writes a hostile timeline file for memory checks: one text of TEXT_BYTES bytes (3-byte
# characters), then 12-byte spans naming it until the file is near TARGET bytes.
# Usage: scripts/hostile-timeline.py TEXT_BYTES TARGET OUT
import sys, struct
def crc32c(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ (0x82F63B78 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF
def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80); v >>= 7
    out.append(v); return bytes(out)
def zz(v): return (v << 1) ^ (v >> 63)
def record(body):
    head = varint(len(body)) + body
    return head + struct.pack('<I', crc32c(head))
text_bytes, target, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
f = bytearray(b'VesmarTL\x01')
f += record(b'\x01' + ('\u20ac' * (text_bytes // 3)).encode())
first = record(b'\x02' + varint(zz(1797505803)) + varint(1) + bytes([0x80]) + varint(zz(3600)) + varint(zz(1)) + varint(1) + varint(1))
f += first
span = record(b'\x02' + varint(zz(1)) + varint(1) + b'\x00' + varint(zz(1)) + varint(1) + varint(1))
n = 1
while len(f) + len(span) <= target:
    f += span; n += 1
open(out, 'wb').write(f)
print(len(f), n, len(span))
