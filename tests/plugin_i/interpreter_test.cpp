// The command-table interpreter over the shipped tables and over broken ones.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "cmd_tables.h"
#include "param_resolver.h"

namespace {
using plugin_i::CMD_TABLE;
using plugin_i::CParamKeys;
using plugin_i::CParamList;
using plugin_i::CParamResolver;
using Pairs = std::vector<std::pair<int, int>>;

// Resolver lists are returned through CParamResolver::Release. Holding them in List frees them
// even when an ASSERT leaves a test early.
struct ListDeleter {
  void operator()(CParamList* l) const { CParamResolver::Release(l); }
};
using List = std::unique_ptr<CParamList, ListDeleter>;

// SetValue returns false for an id without a key slot, as KeySlots shows for id 12. Each pair must
// therefore land, and a failure names the id.
CParamKeys Keys(std::initializer_list<std::pair<int, int>> values) {
  CParamKeys k;
  for (const auto& v : values) EXPECT_TRUE(k.SetValue(v.first, v.second)) << v.first;
  return k;
}

// The pairs of a list, walked by index.
Pairs PairsOf(const CParamList* l) {
  // A null list gives no pairs, so a missing list and an empty one compare alike.
  Pairs p;
  for (int i = 0; l && i < l->Count(); ++i) p.emplace_back(l->GetKey(i), l->GetValue(i));
  return p;
}

// Table 20000 is a link record. Its 0 and -1 surround the next id, 20001. The listed ids have no
// table, so the directory gives null for them.
TEST(CmdTables, Directory) {
  const int16_t* link = plugin_i::GetCmdTable(20000, 3000);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link[0], 0);
  EXPECT_EQ(link[1], 20001);
  EXPECT_EQ(link[2], -1);
  EXPECT_EQ(plugin_i::GetCmdTable(20000, 0), link);  // the bank is not read
  for (int id : {0, 19999, 20002, 21001, 26024, 26062, -1}) EXPECT_EQ(plugin_i::GetCmdTable(id, 3000), nullptr) << id;
}

// Pairs are compared as ordered vectors, so these checks also fix the order in which each chain
// emits them. Chain 21000 needs no keys and gives six pairs.
TEST(Interpreter, ChainsAsOrderedPairs) {
  const CParamResolver resolver;
  CParamKeys none;
  EXPECT_EQ(PairsOf(List(resolver.Resolve(21000, &none)).get()),
            (Pairs{{12000, 1}, {12001, 0}, {12002, 0}, {12003, 0}, {12600, 0}, {12601, 92}}));

  // Plain paper, A4, 360 x 360, pass 0, 20002 = 3.
  const CParamKeys keys = Keys({{10002, 0}, {20000, 0}, {20003, 0}, {0, 0}, {10100, 1542}, {20002, 3}});
  // Each link of chain 26000 adds its row's pairs in turn. The 21000 to 21015 block and the 22032
  // to 22045 block come from rows chosen by these six keys.
  const Pairs expected = {{21000, 11},  {21001, 0},   {21002, 0},   {22007, 0},   {22009, 2},   {21005, 838},
                          {21006, 170}, {21007, 1463}, {21008, 1236}, {21009, 1060}, {21010, 1137}, {21011, 2223},
                          {21012, 150}, {21013, 1232}, {21014, 150}, {21015, 381}, {22032, 17},  {22033, 16},
                          {22034, 17},  {22035, 17},  {22036, 17},  {22037, 17},  {22038, 1},   {22039, 48},
                          {22040, 48},  {22041, 48},  {22042, 1},   {22043, 1},   {22044, 0},   {22045, 1}};
  EXPECT_EQ(PairsOf(List(resolver.Resolve(26000, &keys)).get()), expected);
}

// Find gives -1 for an absent key. The cursor walk visits the same six pairs as indexed access.
// Once it reaches the count, the current key and value read -1 and Next returns false.
TEST(Interpreter, ListWalkAndFind) {
  const CParamResolver resolver;
  CParamKeys none;
  List l(resolver.Resolve(21000, &none));
  EXPECT_EQ(l->Find(12601), 92);
  EXPECT_EQ(l->Find(4), -1);
  int walked = 0;
  for (l->ResetIndex(); l->HasNext(); l->Next()) {
    EXPECT_EQ(l->GetCurKey(), l->GetKey(walked));
    ++walked;
  }
  EXPECT_EQ(walked, 6);
  EXPECT_EQ(l->GetCurKey(), -1);  // at the count: no pair is read there
  EXPECT_EQ(l->GetCurValue(), -1);
  EXPECT_FALSE(l->Next());  // past the count
}

// Chain 20050 maps keys 3 and 4 (x and y resolution) to one 10100 pair: 360 x 180 gives 1539 and
// 720 x 720 gives 3084. A pair with no row, 720 x 180, leaves the list empty.
TEST(Interpreter, ResolutionCodes) {
  const CParamResolver resolver;
  const struct {
    int x, y, code;
  } cases[] = {{360, 180, 1539}, {720, 720, 3084}, {2880, 1440, 12312}, {720, 180, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const CParamKeys keys = Keys({{3, c.x}, {4, c.y}});
    List l(resolver.Resolve(20050, &keys));
    EXPECT_EQ(PairsOf(l.get()), c.code == -2 ? Pairs{} : (Pairs{{10100, c.code}}));  // no row: nothing
  }
}

// Key 2 selects the 20000 and 20003 pair. Sizes with no own row all get class 99, but their 20003
// flag differs (283 gives 0, 4242 and -7 give 1).
TEST(Interpreter, PaperClasses) {
  const CParamResolver resolver;
  const struct {
    int size, paperClass, flag;
  } cases[] = {{9, 0, 0}, {1, 1, 0}, {11, 3, 1}, {283, 99, 0}, {4242, 99, 1}, {-7, 99, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const CParamKeys keys = Keys({{2, c.size}});
    EXPECT_EQ(PairsOf(List(resolver.Resolve(25000, &keys)).get()), (Pairs{{20000, c.paperClass}, {20003, c.flag}}));
  }
}

// Value table 25041 is read by class 20001 and code 10100. Combinations it does not list, such as
// class 5 or code 771, and an unset class give the default -1.
TEST(Interpreter, ValueTableCasesAndDefault) {
  const CParamResolver resolver;
  const struct {
    int klass, code, expected;
  } cases[] = {{0, 1539, 1}, {1, 1539, 2}, {1, 1542, 3}, {4, 3078, 11}, {2, 6156, 7},
               {1, 12300, 5}, {5, 1542, -1}, {2, 771, -1}, {-1, 1542, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.klass * 100000 + c.code);
    CParamKeys keys = Keys({{10100, c.code}});
    if (c.klass >= 0) keys.SetValue(20001, c.klass);
    EXPECT_EQ(resolver.LookupValue(25041, &keys), c.expected);
  }
}

// Row table 21021 matches with no keys set.
TEST(Interpreter, RowWithoutKeysAndUnfilledKeys) {
  const CParamResolver resolver;
  CParamKeys none;
  EXPECT_EQ(PairsOf(List(resolver.LookupRow(21021, &none)).get()), (Pairs{{12002, 0}, {12003, 0}}));
  // 20001's paper-size and source cells are -1: they match the unfilled slots.
  const CParamKeys media = Keys({{1, 275}});
  EXPECT_EQ(PairsOf(List(resolver.LookupRow(20001, &media)).get()),
            (Pairs{{10000, 27}, {10001, 25}, {10002, 12}, {10003, 2}, {10004, 13}}));
  // A value-table dimension lists no -1: an unfilled key gives the default.
  const CParamKeys noPaper = Keys({{10002, 0}});
  EXPECT_EQ(resolver.LookupValue(25021, &noPaper), -1);
  // An unfilled key cell of a row table matches nothing but -1.
  EXPECT_EQ(List(resolver.LookupRow(20001, &none)), nullptr);
}

TEST(Interpreter, MonoPhotoRowsOfChain20520) {
  const CParamResolver resolver;
  for (int media : {1, 302}) {
    SCOPED_TRACE(media);
    // As the look-up leaves them with every weave keyword: weave and super-weave bits both set.
    const CParamKeys photo = Keys({{1, media}, {3, 1440}, {4, 720}, {6, 2}, {7, 1}, {8, 1}});
    List l(resolver.Resolve(20520, &photo));
    ASSERT_EQ(l->Count(), 16);
    EXPECT_EQ(l->Find(11000), 18);
    EXPECT_EQ(l->Find(11001), 1);
    EXPECT_EQ(l->Find(11005), 45);
    EXPECT_EQ(l->Find(11010), 84);
    // Without the weave bit the table has no row for them.
    const CParamKeys unwoven = Keys({{1, media}, {3, 1440}, {4, 720}, {6, 2}, {7, 0}, {8, 1}});
    // Resolve still returns a list when no row matches, here with a count of 0. LookupRow returns
    // null in that case instead.
    EXPECT_EQ(List(resolver.Resolve(20520, &unwoven))->Count(), 0);
    const CParamKeys sfine = Keys({{1, media}, {3, 1440}, {4, 720}, {6, 1}, {7, 1}, {8, 0}});
    EXPECT_EQ(List(resolver.Resolve(20520, &sfine))->Find(11000), 21);
  }
}

// Broken tables, served by a directory of their own.
constexpr int16_t kMissingNext[] = {5, 1, 31000};         // links to no record
constexpr int16_t kLiteralRow[] = {0, 5, -1};             // key 0 with a literal
constexpr int16_t kThreeDims[] = {-1, 3, 1, 0, 1, 0, 2, 0, 7};
constexpr int16_t kNoDims[] = {-1, 0, 7};
constexpr int16_t kSelf[] = {-1, 1, 1, 1, 275, 30005};   // its one cell names itself
constexpr int16_t kNegative[] = {-1, 1, 1, 1, 275, -5};  // -5 reads as a table id
constexpr int16_t kShortRows[] = {0, 0, 9, 1, 1, 1, 10000, 1, 3};  // nine rows promised, one given
constexpr int16_t kShortCells[] = {-1, 1, 1, 3, 1, 2, 275, 4};       // cell of 275 missing
constexpr int16_t kEndless[] = {5, 1, 30009};                        // a chain that never ends
constexpr int16_t kToSelf[] = {7, 30005, -1};
constexpr int16_t kToNegative[] = {7, 30006, -1};
constexpr int16_t kEmptyCycle[] = {0, 30013, 30012};  // a cycle whose links add nothing
constexpr int16_t kNoMatch[] = {0, 0, 1, 1, 1, 1, 999, 10000, 1};  // one row, for media 999 only

// The array's element count comes from its type. The interpreter therefore sees each broken
// table's real length and can catch reads past its end.
template <size_t N>
CMD_TABLE T(const int16_t (&w)[N]) {
  return {w, static_cast<int>(N)};
}

// The resolver reads tables only through this directory. Unknown ids, such as 29999, give a null
// table.
CMD_TABLE BrokenTables(int id) {
  switch (id) {
    case 30001: return T(kMissingNext);
    case 30002: return T(kLiteralRow);
    case 30003: return T(kThreeDims);
    case 30004: return T(kNoDims);
    case 30005: return T(kSelf);
    case 30006: return T(kNegative);
    case 30007: return T(kShortRows);
    case 30008: return T(kShortCells);
    case 30009: return T(kEndless);
    case 30010: return T(kToSelf);
    case 30011: return T(kToNegative);
    case 30012: return T(kEmptyCycle);
    case 30013: return T(kNoMatch);
    default: return {nullptr, 0};
  }
}

// Each call must throw the C string "Load Resource Exception". A different message, or no throw,
// counts as false, and any other exception type escapes the lambda.
TEST(Interpreter, BrokenTablesThrow) {
  const CParamResolver resolver(BrokenTables);
  const CParamKeys keys = Keys({{1, 275}, {2, 0}});
  auto throwsLoad = [](auto&& call) {
    try {
      call();
    } catch (const char* m) {
      return std::strcmp(m, "Load Resource Exception") == 0;
    }
    return false;
  };
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(29999, &keys); })) << "no record";
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(30001, &keys); })) << "next without a record";
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(30002, &keys); })) << "row link to a literal";
  EXPECT_TRUE(throwsLoad([&] { resolver.LookupValue(30003, &keys); })) << "three dimensions";
  EXPECT_TRUE(throwsLoad([&] { resolver.LookupValue(30004, &keys); })) << "no dimension";
  EXPECT_TRUE(throwsLoad([&] { resolver.LookupValue(30005, &keys); })) << "nested without end";
  EXPECT_TRUE(throwsLoad([&] { resolver.LookupValue(30006, &keys); })) << "negative cell";
  EXPECT_TRUE(throwsLoad([&] { resolver.LookupRow(30007, &keys); })) << "rows past the end";
  EXPECT_TRUE(throwsLoad([&] { resolver.LookupValue(30008, &keys); })) << "cells past the end";
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(30009, &keys); })) << "more pairs than a list holds";
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(30010, &keys); })) << "link value nested without end";
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(30011, &keys); })) << "link value negative";
  EXPECT_TRUE(throwsLoad([&] { resolver.Resolve(30012, &keys); })) << "endless chain of empty links";
}

// Every listed id starts unset at -1 and takes a value.
TEST(Interpreter, KeySlots) {
  CParamKeys k;
  const int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 10002, 10100, 11000, 20000, 20001, 20002, 20003};
  for (int id : ids) {
    EXPECT_EQ(k.GetValue(id), -1) << id;
    EXPECT_TRUE(k.SetValue(id, 0x10000 + id)) << id;
  }
  // Only the low 16 bits are kept: id 10002 stored as 0x10000 + 10002 reads back as 10002.
  for (int id : ids) EXPECT_EQ(k.GetValue(id), static_cast<int16_t>(id)) << id;  // own slots, low 16 bits
  // Id 12 has no slot, so the write is refused and the value stays unset.
  EXPECT_FALSE(k.SetValue(12, 5));
  EXPECT_EQ(k.GetValue(12), -1);
  // Clear returns every slot to -1.
  k.Clear();
  EXPECT_EQ(k.GetValue(10100), -1);
}
}  // namespace
