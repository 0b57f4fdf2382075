"""Rendering report pages in headless Chromium (Debian's chromium): a screenshot as a person would
see the page 1400 px wide, and what the page's layout measures (its width, the page errors).

Each call uses a fresh profile folder inside the caller's temporary folder and keeps Chromium off
the network (no updates, no sync, no background requests). As root Chromium's sandbox cannot
run, so --no-sandbox is passed then, and only then.
"""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

import numpy

WIDTH_PX = 1400

_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--hide-scrollbars",
    "--enable-logging=stderr",
    "--v=0",
]

# Appended to a copy of the page: records the errors of the page and its layout in the DOM, which
# --dump-dom then prints.
_PROBE = """
<script>
var vornaxErrors = [];
window.addEventListener("error", function (e) {
  vornaxErrors.push(String(e.message || (e.target && (e.target.src || e.target.href)) || e));
}, true);
window.addEventListener("load", function () {
  var wide = [];
  document.querySelectorAll("table, figure, .log").forEach(function (el) {
    var box = el.getBoundingClientRect();
    if (box.right > window.innerWidth + 0.5) wide.push(el.tagName + " " + Math.round(box.right));
  });
  var probe = document.createElement("pre");
  probe.id = "vornax-probe";
  probe.textContent = JSON.stringify({
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
    errors: vornaxErrors,
    wide: wide,
    figures: document.querySelectorAll("figure svg").length
  });
  document.body.appendChild(probe);
});
</script>
"""


def executable() -> str | None:
    return shutil.which("chromium")


def _command(profile: Path, *extra: str) -> list[str]:
    flags = list(_FLAGS)
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return [executable() or "chromium", *flags, f"--user-data-dir={profile}", *extra]


def _run(command: list[str]) -> subprocess.CompletedProcess:
    # The tests' interpreter may run with the sanitizer runtimes preloaded (for the extension);
    # Chromium must not inherit them.
    environment = {
        k: v
        for k, v in os.environ.items()
        if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")
    }
    return subprocess.run(
        command, capture_output=True, text=True, timeout=120, check=False, env=environment
    )


@dataclass
class Rendering:
    screenshot: Path
    pixels: numpy.ndarray  # height × width × channels, 0 to 1
    scroll_width: int
    inner_width: int
    errors: list[str]  # errors of the page, and of the browser's console
    too_wide: list[str]  # tables and figures that reach beyond the window
    figures: int

    def blank(self) -> bool:
        """The screenshot is one colour, or nearly all white."""
        rgb = self.pixels[..., :3]
        inked = (rgb < 0.9).any(axis=-1).mean()
        colours = len(numpy.unique((rgb * 15).round().reshape(-1, 3), axis=0))
        return inked < 0.01 or colours < 8


_CONSOLE = re.compile(r"CONSOLE|Uncaught|net::ERR_", re.IGNORECASE)


def render(page: Path, folder: Path, height: int = 2400) -> Rendering:
    """Renders `page` (an HTML file) 1400 px wide: a screenshot of its top `height` px into
    `folder`, and the probe of its layout."""
    from matplotlib import image

    folder.mkdir(parents=True, exist_ok=True)
    screenshot = folder / (page.stem + ".png")
    shot = _run(
        _command(
            folder / "profile-shot",
            f"--window-size={WIDTH_PX},{height}",
            f"--screenshot={screenshot}",
            page.resolve().as_uri(),
        )
    )
    assert screenshot.exists(), f"chromium made no screenshot: {shot.stderr[-2000:]}"
    probe_page = folder / (page.stem + "-probe.html")
    probe_page.write_text(page.read_text(encoding="utf-8") + _PROBE, encoding="utf-8")
    dumped = _run(
        _command(
            folder / "profile-probe",
            f"--window-size={WIDTH_PX},{height}",
            "--dump-dom",
            probe_page.resolve().as_uri(),
        )
    )
    found = re.search(r'<pre id="vornax-probe">(.*?)</pre>', dumped.stdout, re.DOTALL)
    assert found, f"the probe did not run: {dumped.stderr[-2000:]}"
    probe = json.loads(found[1].replace("&quot;", '"').replace("&amp;", "&"))
    console = [line for line in (shot.stderr + dumped.stderr).splitlines() if _CONSOLE.search(line)]
    return Rendering(
        screenshot=screenshot,
        pixels=image.imread(screenshot),
        scroll_width=probe["scrollWidth"],
        inner_width=probe["innerWidth"],
        errors=probe["errors"] + console,
        too_wide=probe["wide"],
        figures=probe["figures"],
    )
