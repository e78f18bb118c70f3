#pragma once

class QAction;
class SchemaWindow;

// Steps the window tests take with a connected schema window, through its own actions.

// Triggers a transfer command ("Параметры ПЧ в схему", ...) and waits for the transfer to end.
void runTransfer(SchemaWindow* form, QAction* action);
// Starts monitoring on the "Режимы" page, waits for three decoded cycles and stops it again.
void monitorBriefly(SchemaWindow* form);
