#!/usr/bin/env python3
"""Writes a profile data file for play-tests: a saved run at any wave, life,
money, upgrades and coins, so a flow (continue at wave 5, a nearly dead
cannon, a rich shop visit) can be started directly.

  tools/playtest/make_profile.py DIR [level=5] [life=1] [coins=5000] ...

Fields (defaults are a fresh profile): level score dollars life maxLifeLevel
fastCannon doubleCannon rocketLauncher fastRocket stones storms shields
restores boughtStones boughtStorms boughtShields boughtRestores coins sound.
"""
import os
import struct
import sys

FIELDS = [("level", "i", 1), ("score", "i", 0), ("dollars", "i", 0), ("life", "i", 100),
          ("maxLifeLevel", "i", 1), ("fastCannon", "B", 0), ("doubleCannon", "B", 0),
          ("rocketLauncher", "B", 0), ("fastRocket", "B", 0), ("stones", "i", 0),
          ("storms", "i", 0), ("shields", "i", 0), ("restores", "i", 0),
          ("boughtStones", "i", 0), ("boughtStorms", "i", 0), ("boughtShields", "i", 0),
          ("boughtRestores", "i", 0), ("coins", "i", 0)]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    out, values, sound = sys.argv[1], {}, -1
    for arg in sys.argv[2:]:
        k, _, v = arg.partition("=")
        if k == "sound":
            sound = int(v)
        elif k in dict((f[0], 0) for f in FIELDS):
            values[k] = int(v)
        else:
            print("unknown field", k)
            return 2
    data = b"".join(struct.pack("<" + t, values.get(n, d)) for n, t, d in FIELDS)
    data += struct.pack("<32i", sound, *([-1] * 31))
    assert len(data) == 188
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "profiledata"), "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
