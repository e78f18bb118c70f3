// The schema layer: parameter trees, editing and dependent values, the diagram.
