// The live layer: monitoring and status line, control panel, commissioning procedures.
