#!/usr/bin/env python3
"""Every test of the build runs in a home under the build tree (cmake/qv.cmake,
QV_TEST_ENV): a test registered without one would reach the user's home from
a bare `ctest`. Lists each test that has none.
    python3 tests/homes_check.py <ctest> <build tree>"""
import json
import os
import subprocess
import sys

ctest, build = sys.argv[1], os.path.realpath(sys.argv[2])
listing = json.loads(subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                                    capture_output=True, text=True).stdout)
homeless = []
for test in listing["tests"]:
    home = ""
    for prop in test.get("properties", []):
        if prop["name"] == "ENVIRONMENT":
            for entry in prop["value"]:
                if entry.startswith("HOME="):
                    home = entry[len("HOME="):]
    if not os.path.realpath(home or "/").startswith(build + os.sep):
        homeless.append(test["name"])
if homeless:
    print(f"{len(homeless)} of {len(listing['tests'])} tests run in no home under {build} "
          "(give them ${QV_TEST_ENV}):")
    print("\n".join("  " + n for n in homeless))
    sys.exit(1)
print(f"all {len(listing['tests'])} tests run in a home under {build}")
