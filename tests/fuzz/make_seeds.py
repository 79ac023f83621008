#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into corpus/<target>/.

Each seed is a small, plausible input spelled out below field by field, so that the fuzzers start
from inputs that pass the first checks. Run it after changing a target's input format."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = 6536
MAC = bytes([0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x50])
PORT_DISCOVER, PORT_HEARTBEAT, PORT_CONFIG = 0, 1, 2  # fuzz_link_receive steps


def header(msg_type, payload_len, mac=MAC, ap_type=14):
    return struct.pack("<HHHBB6sH", MAGIC, ap_type, msg_type, 0, 0, mac, payload_len)


def datagram(msg_type, payload, mac=MAC):
    return header(msg_type, len(payload), mac) + payload


def text(value, width):
    raw = value.encode("utf-8")
    return raw + bytes(width - len(raw)) + bytes([len(raw)])


def summary():
    p = bytearray(110)
    p[0:33] = text("V2.1.7", 32)
    p[33], p[34] = 1, 0
    p[36:40] = struct.pack("<I", 3600)
    p[40:73] = text("tower-north", 32)
    p[73:106] = text("link-5g", 32)
    p[106] = 36
    return bytes(p)


def report():
    p = bytearray(760)
    p[0] = 1
    p[4:8] = struct.pack("<I", 3600)
    p[9:13] = bytes([127, 0, 0, 2])
    p[13:17] = bytes([255, 0, 0, 0])
    p[30:63] = text("tower-north", 32)
    p[63:96] = text("V2.1.7", 32)
    p[100], p[106] = 1, 36
    p[125:131] = MAC[:5] + bytes([0x51])
    p[131:164] = text("link-5g", 32)
    p[164] = 3
    p[166:231] = text("secret-key-123", 64)
    p[732], p[734:736] = 1, struct.pack("<H", 100)
    return bytes(p)


def survey(count=2, index=0, total=1):
    entries = b""
    for i, name in enumerate(["north-ap", "塔台"][:count]):
        e = bytearray(44)
        e[0:6] = bytes([0x00, 0x1B, 0x2C, 0x3D, 0x5E, i])
        e[6] = 0xC4  # -60 dBm
        e[7], e[8] = 36, 3
        raw = name.encode("utf-8")
        e[9:9 + len(raw)] = raw
        e[41], e[42], e[43] = len(raw), 0, 2
        entries += bytes(e)
    return bytes([total, index, count]) + entries


def provider_string(data):
    """FuzzedDataProvider's length-prefix-free string: backslashes doubled, '\\' 'X' ends it."""
    return data.replace(b"\\", b"\\\\") + b"\\X"


def steps(items):
    """Steps of (operation byte, datagram or None): strings from the front, operation bytes from
    the back, as FuzzedDataProvider takes them."""
    front = b"".join(provider_string(d) for _, d in items if d is not None)
    back = bytes(op for op, _ in reversed(items))
    return front + back


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    hb = datagram(15, summary()[:40])
    # fuzz_wire: port selector byte, then the datagram.
    write("fuzz_wire", "discovery", bytes([0]) + datagram(1, summary()))
    write("fuzz_wire", "heartbeat", bytes([1]) + hb)
    write("fuzz_wire", "report", bytes([2]) + datagram(2, report()))
    write("fuzz_wire", "report-gbk", bytes([0x82]) + datagram(2, report()))

    # fuzz_link_receive: a device found, reported, beating, surveyed, upgraded; ticks between.
    found = [(PORT_DISCOVER, datagram(1, summary())), (PORT_CONFIG, datagram(2, report()))]
    write("fuzz_link_receive", "found-reported", steps(found))
    write("fuzz_link_receive", "heartbeats", steps(found + [(PORT_HEARTBEAT, hb), (3, None), (PORT_HEARTBEAT, hb)]))
    write("fuzz_link_receive", "survey", steps(found + [(PORT_CONFIG, datagram(6, survey()))]))
    write("fuzz_link_receive", "upgrade", steps(found + [(PORT_CONFIG, datagram(16, b"\x00")),
                                                         (PORT_CONFIG, datagram(12, b"\x02")), (4, None)]))
    write("fuzz_link_receive", "searched", steps([(PORT_DISCOVER, datagram(1, summary())), (6, b"tower")]))

    # fuzz_config_answer: selector (type index low nibble, device high nibble), then the payload.
    def answers(items):
        return steps([(sel, payload) for sel, payload in items])
    write("fuzz_config_answer", "survey", answers([(0, summary()), (1, report()), (2, survey())]))
    write("fuzz_config_answer", "survey-parts", answers([(2, survey(2, 0, 2)), (2, survey(1, 1, 2))]))
    write("fuzz_config_answer", "upgrade", answers([(0, summary()), (1, report()), (4, b"\x00"), (3, b"\x00"),
                                                   (3, b"\x01"), (3, b"\x02")]))
    write("fuzz_config_answer", "bridge", answers([(0x10, summary()), (0x11, report()), (5, b"\x00"), (6, b"\x00")]))

    # fuzz_profile_file: section, key, value, then the file.
    ini = b"[Setting]\r\nLoopback=1\r\nCodePage=GBK\r\n; colours\r\nChildBkColor=255,255,255\r\n[SERVER]\r\nDirectory=/tmp\r\nPort=6969\r\n"
    write("fuzz_profile_file", "setting-crlf", provider_string(b"Setting") + provider_string(b"Loopback") + provider_string(b" 0 ") + ini)
    write("fuzz_profile_file", "bom-new-key", provider_string(b"New") + provider_string(b"Key") + provider_string(b"a;b=c") + b"\xef\xbb\xbf[a]\nk=v\n[a]\nk=w")

    # fuzz_language_pack: lcid (from the back), pack name, Language.ini, pack, English pack, probe.
    lang = b"[LCID]\n2052=Chinese\n1033=English\n"
    pack = "[ProgramOutStr]\nSearch=搜索\nLine\\nbreak=第一行\\n第二行[~Null~]\nOn2=开\n".encode("utf-8")
    english = b"[ProgramOutStr]\nOn2=On\n"
    write("fuzz_language_pack", "chinese",
          provider_string(b"Chinese") + provider_string(lang) + provider_string(pack) + provider_string(english)
          + b"search" + struct.pack("<H", 2052 - 1))

    # fuzz_sim_fleet: a fleet file.
    write("fuzz_sim_fleet", "two-devices", b'{"devices": [{"mac": "00:1b:2c:3d:4e:50", "ap_type": 14, "ap_name": "tower"},'
          b' {"ip": "127.1.0.9", "ssid": "\\u5854", "channel": 36, "up_time": 10}]}')
    write("fuzz_sim_fleet", "empty", b'{"devices": []}')

    # fuzz_sim_requests: selector (request low 3 bits, device high nibble), then the request payload.
    write("fuzz_sim_requests", "addressing", bytes([0x10]) + bytes([0]) + bytes([127, 1, 0, 9]) + bytes([255, 255, 0, 0])
          + bytes([127, 1, 0, 1]) + bytes(8) + bytes(5))
    write("fuzz_sim_requests", "name", bytes([0x23]) + text("roof-1", 32))
    write("fuzz_sim_requests", "vlan", bytes([0x34]) + bytes([1, 0]) + struct.pack("<HHHH", 100, 101, 102, 0))
    write("fuzz_sim_requests", "switch", bytes([0x45]) + bytes([1]) + bytes(15))
    write("fuzz_sim_requests", "upgrade", bytes([0x57]) + b"firmware.bin" + bytes(256 - 12) + struct.pack("<I", 4096)
          + bytes([127, 0, 0, 1]) + bytes(4))

    # fuzz_agent_request: method, path, then the text a device's labels get.
    write("fuzz_agent_request", "metrics", b"GET\n/metrics\nPier \"north\"\n\xe5\xa1\x94\\5")
    write("fuzz_agent_request", "post", b"POST\n/devices\n\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80")
    write("fuzz_agent_request", "head-health", b"HEAD\n/healthz\n\xf0\x9f\x93\xa1cut\xe5\xa1")
    # No text line at all: the device texts are empty views without any characters behind them.
    write("fuzz_agent_request", "no-text", b"GET\n/metrics")

    # fuzz_csv_writer: fields split by NUL, rows by 0x01; device names as the fleet has them.
    def rows(*lines):
        return b"\x01".join(b"\x00".join(fields) for fields in lines)
    write("fuzz_csv_writer", "names", rows([b"mac", b"ap_name", b"ip"],
                                           [b"00:1B:2C:3D:4E:50", b"roof, north", b"10.0.0.2"],
                                           [b"00:1B:2C:3D:4E:51", b'say "hi"', b""],
                                           [b"00:1B:2C:3D:4E:52", b"two\nlines\r\n", b"\xe5\xa1\x94\xe6\xa5\xbc-\xe4\xb8\x9c"]))
    write("fuzz_csv_writer", "edges", rows([b""], [b"", b""], [b'"'], [b'""', b",", b"\r"], [b" lead", b"trail "]))

    # fuzz_campaign_state: state files as cpe-cli writes them, one by hand, and spoilt ones.
    device = (b'{"mac":"00:1B:2C:3D:4E:50","state":"%s","ip":"10.0.0.2","version_before":"2G-V2.1.7",'
              b'"version":"%s","reason":"%s","sent":%d,"size":50000}')
    written = (b'{"file": "fw-9.bin", "model": 14, "devices": [\n'
               + device % (b"upgraded", b"2G-V2.1.8", b"", 50000) + b',\n'
               + device.replace(b"50", b"51", 1) % (b"failed", b"", b"not back with a new version within 130 s", 0)
               + b',\n' + device.replace(b"50", b"52", 1) % (b"transferring", b"", b"", 4096) + b'\n]}\n')
    write("fuzz_campaign_state", "written", written)
    write("fuzz_campaign_state", "by-hand", b'{\n  "file": "\xe5\x9b\xba\xe4\xbb\xb6.bin",\n  "model": 257,\n'
          b'  "devices": [\n    {\n      "mac": "00:1B:2C:3D:4E:53",\n      "state": "pending"\n    }\n  ]\n}\n')
    write("fuzz_campaign_state", "bad-state", written.replace(b'"failed"', b'"broken"'))
    write("fuzz_campaign_state", "bad-size", written.replace(b'"size":50000', b'"size":-1', 1))
    # A number beyond any number type: the library throws something other than a parse error.
    write("fuzz_campaign_state", "number-overflow", written.replace(b'"sent":0', b'"sent":1.1e453', 1))
    # An escaped line break in a value that the refusal quotes.
    write("fuzz_campaign_state", "escaped-line-break", written.replace(b'"transferring"', b'"tr\\nsferring"', 1))
    write("fuzz_campaign_state", "empty", b'{"file": "", "model": 0, "devices": []}')

    # fuzz_tftp_request: read requests with options, and replies.
    write("fuzz_tftp_request", "rrq-options", b"\x00\x01firmware.bin\x00octet\x00blksize\x001428\x00tsize\x000\x00timeout\x003\x00")
    write("fuzz_tftp_request", "rrq-netascii", b"\x00\x01sub/notes.txt\x00netascii\x00")
    write("fuzz_tftp_request", "ack", b"\x00\x04\x00\x07")
    write("fuzz_tftp_request", "error", b"\x00\x05\x00\x01nope\x00")


if __name__ == "__main__":
    main()
