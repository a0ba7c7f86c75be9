/*
 * Checks how the header, the keywords before the first end, fills a TModel. It covers the
 * defaults, how the three-value fields are filled, the error messages, and the axle layout derived
 * from the arrangement string. Each case compiles a short text with Compile and reads fields of
 * the result. FreeAllModels() and ModelErrors.clear() run between cases so one case's errors and
 * cached models do not leak into the next.
 */
#include "tests/models/models_test_support.h"

using HeaderTest = ModelsTest;

TEST_F(HeaderTest, DefaultsOfAnEmptyHeader) {
  TModel* m = Compile("end\nend\n");
  EXPECT_EQ(ModelErrors, "");
  EXPECT_DOUBLE_EQ(m->Width, 2.55);
  // With no axle count or arrangement given, the default arrangement is W with 4 axles per car and
  // one car per unit.
  EXPECT_EQ(m->Arrangement, "W");
  EXPECT_EQ(m->APerVagon, 4);
  EXPECT_EQ(m->CarsPerUnit, 1);
  // The panel name is the game name with a leading '-'.
  EXPECT_EQ(m->PanelName, "-test");
  EXPECT_EQ(m->GameName, "test");
  EXPECT_EQ(m->Color, -1);
  EXPECT_EQ(m->AModel, "couple02");
  EXPECT_EQ(m->CModel, "couple-1");
  EXPECT_EQ(m->BogieName[2], "TrumBogie_1940_760");
  EXPECT_EQ(m->CPositions[0], 3);
  EXPECT_EQ(m->CPositions[1], 5);
  EXPECT_DOUBLE_EQ(m->DriverDist[2], 2);
  EXPECT_DOUBLE_EQ(m->BogieBasis[1], 1.94);
  // Coupling geometry of the default types 2 (front) and -1 (rear).
  EXPECT_DOUBLE_EQ(m->AWidth[0], 1.25);
  EXPECT_DOUBLE_EQ(m->AWidth[1], 0.14);
  EXPECT_DOUBLE_EQ(m->AWidth[2], 3);
  EXPECT_DOUBLE_EQ(m->CWidth[0], 1.275);
  EXPECT_DOUBLE_EQ(m->CWidth[1], 0);
  EXPECT_DOUBLE_EQ(m->CWidth[2], 3);
  EXPECT_TRUE(m->Standalone);
  EXPECT_FALSE(m->LoadedAsPart);
}

TEST_F(HeaderTest, FillingRulesOfTheTripleValues) {
  // Each case gives a triple field by member pointer. The scalar member is always nullptr here.
  struct Case { const char* text; double TModel::*scalar; double (TModel::*triple)[3]; double a, b, c; };
  const Case cases[] = {
      {"FLen 9 end end", nullptr, &TModel::FLen, 9, 9, 9},
      {"FLen 9 8 end end", nullptr, &TModel::FLen, 9, 8, 8},
      {"BLen 1 2 3 end end", nullptr, &TModel::BLen, 1, 2, 3},
      {"TrumBasis 5 end end", nullptr, &TModel::TrumBasis, 5, 5, 5},
      {"BogieBasis 2 end end", nullptr, &TModel::BogieBasis, 2, 2, 2},
      {"Capacity 100 50 end end", nullptr, &TModel::Capacity, 100, 50, 50},
      {"DoorWidth 1.3 end end", nullptr, &TModel::DoorWidth, 1.3, 1.3, 1.3},
      {"DriverDist 1 end end", nullptr, &TModel::DriverDist, 1, 0, 2},
      {"DriverDist 1 1.5 end end", nullptr, &TModel::DriverDist, 1, 1.5, 2},
      {"AWidth 2.4 end end", nullptr, &TModel::AWidth, 1.2, 0.14, 3},
      {"AWidth 2.4 7 end end", nullptr, &TModel::AWidth, 1.2, 7, 3},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    TModel* m = Compile(c.text);
    EXPECT_EQ(ModelErrors, "") << c.text;
    EXPECT_DOUBLE_EQ((m->*c.triple)[0], c.a) << c.text;
    EXPECT_DOUBLE_EQ((m->*c.triple)[1], c.b) << c.text;
    EXPECT_DOUBLE_EQ((m->*c.triple)[2], c.c) << c.text;
  }
}

TEST_F(HeaderTest, EveryKeyword) {
  TModel* m = Compile(
      "Width 2.6/ the rest of the line is a comment 99\n"
      "MaxSpeed 65 Power 150 APerVagon 2 AType 1 CType 0 CModel couple1 AModel front1\n"
      "Color 200 40 30 CPositions 4 6 PanelName cab GameName Tatra\n"
      "FullDoors DoubleSided SMU OnlyNew Cargo OwnBasis ReturnColor\n"
      "BogieName a b c d\n"
      "end\nend\n");
  EXPECT_EQ(ModelErrors, "");
  EXPECT_DOUBLE_EQ(m->Width, 2.6);
  EXPECT_DOUBLE_EQ(m->MaxSpeed, 65);
  EXPECT_DOUBLE_EQ(m->Power, 150);
  // APerVagon 2 selects the standard arrangement T.
  EXPECT_EQ(m->Arrangement, "T");
  EXPECT_EQ(m->APerVagon, 2);
  EXPECT_EQ(m->AType, 1);
  EXPECT_EQ(m->CType, 0);
  EXPECT_EQ(m->AModel, "front1");  // a later value replaces the type's model
  EXPECT_EQ(m->CModel, "couple1");
  EXPECT_EQ(m->Color, 200 | 40 << 8 | 30 << 16);
  EXPECT_EQ(m->CPositions[0], 4);
  EXPECT_EQ(m->CPositions[1], 6);
  EXPECT_EQ(m->PanelName, "-cab");
  EXPECT_EQ(m->GameName, "Tatra");
  // Each flag keyword sets its field just by appearing, with no value.
  EXPECT_TRUE(m->FullDoors && m->DoubleSided && m->SMU && m->OnlyNew && m->Cargo && m->OwnBasis && m->ReturnColor);
  EXPECT_FALSE(m->Part || m->Static);
  EXPECT_EQ(m->BogieName[0], "a");
  EXPECT_EQ(m->BogieName[1], "b");
  EXPECT_EQ(m->BogieName[2], "c");
  // CModel other than couple-1: the rear geometry is the front one.
  EXPECT_DOUBLE_EQ(m->AWidth[0], 1.2);
  EXPECT_DOUBLE_EQ(m->CWidth[1], 0.35);

  FreeAllModels();
  // Given two bogie names, the third repeats the second. A panel name that already starts with '-'
  // gets no second one.
  m = Compile("BogieName a b PanelName -cab Part Static end end");
  EXPECT_EQ(m->BogieName[1], "b");
  EXPECT_EQ(m->BogieName[2], "b");
  EXPECT_EQ(m->PanelName, "-cab");
  EXPECT_TRUE(m->Part && m->Static);
  // The header's Part and Static flags do not make a standalone compile count as loaded as a part.
  EXPECT_TRUE(m->LoadedAsPart == false && m->Standalone);

  FreeAllModels();
  m = Compile("AType 7 CType -1 end end");  // a type outside the table has no model name
  EXPECT_EQ(m->AModel, "");
  // An AType outside the table leaves the model name empty and sets the front width to −1.
  EXPECT_DOUBLE_EQ(m->AWidth[0], -1);
}

TEST_F(HeaderTest, ValueErrorsAndStrayTokens) {
  struct Case { const char* text; const char* errors; };
  const Case cases[] = {
      {"Width x end end", "x не является вещественным числом\r\n"},
      {"APerVagon 4.5 end end", "4.5 не является целым числом\r\n"},
      {"Color 1 2 z end end", "z не является целым числом\r\n"},
      {"Wheels 4 end end", "Неизвестная характеристика: Wheels\r\n"
                           "Неизвестная характеристика: 4\r\n"},
      {"APerVagon 5 end end", "Нет стандартной компоновки с таким числом осей!\r\n"},
      // The triple reader leaves a non-number current: it is looked at again as a keyword.
      {"FLen Power 1 end end", "Power не является вещественным числом\r\n"},
      // ... and the previous keyword stays the one before the triple: here Arrangement.
      {"Arrangement T FLen 1 WW end end", "Недопустимая компоновка!\r\n"},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    ModelErrors.clear();
    TModel* m = Compile(c.text);
    EXPECT_EQ(platform::ToUtf8(ModelErrors), c.errors) << c.text;
    // After the error, Power is read as a keyword and takes the 1.
    if (std::string(c.text).starts_with("FLen Power")) { EXPECT_DOUBLE_EQ(m->Power, 1); }
    // WW is read as a second Arrangement value: it is reported as invalid but still stored.
    if (std::string(c.text).starts_with("Arrangement")) { EXPECT_EQ(m->Arrangement, "WW"); }
  }
}

TEST_F(HeaderTest, ArrangementsAndAxleLayout) {
  // The arrangement "VWV-W" gives 5 cars per unit and 12 axles per car, and one Axles entry per
  // car with a position and a kind.
  TModel* m = Compile("Arrangement VWV-W end end");
  EXPECT_EQ(ModelErrors, "");
  EXPECT_EQ(m->CarsPerUnit, 5);
  EXPECT_EQ(m->APerVagon, 12);
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 3}, {2, 2}, {4, 1}, {3, 4}};
  ASSERT_EQ(m->Axles.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m->Axles[i].Position, expected[i].first) << i;
    EXPECT_EQ(m->Axles[i].Kind, expected[i].second) << i;
  }
  // All of these are refused with the same message.
  for (const char* bad : {"WW", "-W", "W-", "VVWVVVVV", "V", "W-X"}) {
    FreeAllModels();
    ModelErrors.clear();
    Compile(std::string("Arrangement ") + bad + " end end");
    EXPECT_EQ(ModelErrors, U("Недопустимая компоновка!\r\n")) << bad;
  }
  FreeAllModels();
  ModelErrors.clear();
  // APerVagon 6 selects WV, and that gives two Axles entries.
  m = Compile("APerVagon 6 end end");
  EXPECT_EQ(m->Arrangement, "WV");
  EXPECT_EQ(m->APerVagon, 6);
  EXPECT_EQ(m->Axles.size(), 2u);
  FreeAllModels();
  m = Compile("Arrangement WW Part end end");  // parts have no axles
  EXPECT_EQ(ModelErrors, "");
  // A part keeps its arrangement but gets no Axles.
  EXPECT_TRUE(m->Axles.empty());
}

TEST_F(HeaderTest, HeaderWithoutEndConsumesTheText) {
  // With no end, the whole text is read as header, so no declarations or statements are compiled.
  TModel* m = Compile("Width 3\nFLen 4\n");
  EXPECT_EQ(ModelErrors, "");
  EXPECT_DOUBLE_EQ(m->Width, 3);
  EXPECT_DOUBLE_EQ(m->FLen[2], 4);
  ASSERT_NE(m->Root, nullptr);
  EXPECT_EQ(m->Root->Args.size(), 1u);  // InitProps only
}
