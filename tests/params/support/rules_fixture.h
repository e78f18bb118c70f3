#pragma once

#include "support/schema_fixture.h"

// A schema with every selector family and its dependent rows (active set 1).
//  analog inputs, reference steps, acceleration limits, two analog and two pulse outputs,
//  four comparators, speed-valued settings, the reference mode and Units_Nr/Units_Ar rows.
SchemaFixture rulesFixture(SchemaType schemaType = SchemaType::Vic, int powerSize = 4);

// The selector lists used by the fixture.
extern const char* const analogOutputItems;
extern const char* const pulseOutputItems;
extern const char* const comparatorItems;
