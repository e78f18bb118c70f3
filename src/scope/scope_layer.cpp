// The scope layer: oscilloscope window, display panel and knob.
