// The link layer: Modbus master, connection state, request engine, section transfers.
