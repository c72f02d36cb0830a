# Type stubs of the vemtari package.
