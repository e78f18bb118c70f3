// The application layer: main window, schema windows, access levels, service commands.
