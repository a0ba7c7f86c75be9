// The sample city that ships with the program: its map as a description that the test map writer
// turns into a .tr file. make_sample_city writes data/Город/город.tr from it, and a test checks that
// the committed file is what the description gives.
//
// To grow the city, add rails in MakeSampleCity (a new loop side, scenery around a stop, objects)
// and run scripts/make-sample-city; names of new placed objects go into the type table, and their
// models into data/Город/Environment.
#pragma once
#include "tests/support/map_writer.h"

namespace sample_city {

// Type table indices.
constexpr int32_t TramType = 0;          // "КТ-30", an articulated tram with a cab at both ends
constexpr int32_t KioskModel = 1;        // "киоск"
constexpr int32_t BenchModel = 2;        // "скамья"
constexpr int32_t LampModel = 3;         // "фонарь"
constexpr int32_t PoleModel = 4;         // "опора", a contact-wire pole, one every 50 m of its line
constexpr int32_t ShelterModel = 5;      // "навес", a stop shelter

testing_support::TMapDescription MakeSampleCity();

}  // namespace sample_city
