"""The harness's own checks, as `make test` runs them: skipped (exit 77)
where python3-pyte is missing, since the screen model needs it."""

import os
import sys
import unittest

try:
    import pyte  # noqa: F401
except ImportError:
    print("python3-pyte is not installed: the benchmark harness's checks are skipped")
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
result = unittest.TextTestRunner(verbosity=1).run(unittest.defaultTestLoader.discover(here))
sys.exit(0 if result.wasSuccessful() else 1)
