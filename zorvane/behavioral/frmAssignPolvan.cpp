// "Assign Polvan Visit": the Polvan visits a new behavioral-health visit can be linked to.
