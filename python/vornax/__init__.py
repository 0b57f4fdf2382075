"""vornax: steam plant, CHP and HVAC simulation from Python.

    import vornax
    model = vornax.load("examples/rankine/rankine.yaml")
    model.set("turbine.isentropic_efficiency", 0.9)
    result = model.run()
    result.frame["turbine.power"]          # a pandas Series indexed by time [h]
    result.summary["net_efficiency"]
    vornax.steam(p=1000, h=2800).T         # °C
    vornax.sweep(model, {"turbine.isentropic_efficiency": [0.8, 0.85, 0.9]})
    vornax.optimize(model, vary={"turbine.isentropic_efficiency": (0.8, 0.9)},
                    objective="net_efficiency")

Units are the kernel's: °C, kPa, kJ/kg, kJ/(kg·K), m³/kg, kg/h, kJ/h, hours; moist-air
pressure in atmospheres. The heavier modules (pandas, matplotlib, distributed) are imported on
first use, so that `import vornax` stays quick in the processes that run the cases of a sweep.
"""

from __future__ import annotations

import importlib
from typing import Any

from vornax._core import ModelError, OutputPathError

__all__ = [
    "CheckResult",
    "DesignResult",
    "LogEntry",
    "Model",
    "ModelError",
    "OptimizationResult",
    "OutputPathError",
    "Result",
    "RunError",
    "air",
    "design",
    "duration_curve",
    "load",
    "optimize",
    "plot_carpet",
    "plot_sweep",
    "psychrometric_chart",
    "read_periods",
    "report",
    "steam",
    "sweep",
    "weather",
]

_LAZY = {
    "CheckResult": "vornax.models",
    "DesignResult": "vornax.models",
    "design": "vornax.models",
    "LogEntry": "vornax.models",
    "Model": "vornax.models",
    "Result": "vornax.models",
    "RunError": "vornax.models",
    "load": "vornax.models",
    "air": "vornax.properties",
    "steam": "vornax.properties",
    "sweep": "vornax.sweeps",
    "optimize": "vornax.optimization",
    "OptimizationResult": "vornax.optimization",
    "duration_curve": "vornax.plotting",
    "plot_carpet": "vornax.plotting",
    "plot_sweep": "vornax.plotting",
    "read_periods": "vornax.periods",
    "report": "vornax.reports",
    "weather": "vornax.weather_files",
    "psychrometric_chart": "vornax.psychro_chart",
}


_SUBMODULES = {
    "models",
    "overrides",
    "periods",
    "plotting",
    "properties",
    "psychro_chart",
    "quantities",
    "reports",
    "sweeps",
    "views",
    "weather_files",
}
_SUBMODULES |= {"cluster", "optimization", "optimization_plots"}


def __getattr__(name: str) -> Any:
    if name in _SUBMODULES:
        return importlib.import_module(f"vornax.{name}")
    module = _LAZY.get(name)
    if module is None:
        raise AttributeError(f"module 'vornax' has no attribute '{name}'")
    value = getattr(importlib.import_module(module), name)
    globals()[name] = value
    return value


def __dir__() -> list[str]:
    return sorted(set(globals()) | set(__all__))
