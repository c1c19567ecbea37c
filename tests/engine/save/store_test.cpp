// Behaviour both stores share, run against the in-memory store and the file.
#include "engine/log/log.h"
#include "engine/save/memory_store.h"
#include "engine/save/save_file.h"
#include "tests/support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace {

using eng::test::TempDir;

using eng::log::Level;
using namespace eng::save;

// References from Store() and Preferences() are good until Reopen(): both implementations replace
// the objects behind them, so a test has to ask again after a restart.
class Harness {
  public:
    virtual ~Harness() = default;
    virtual ISaveStore& Store() = 0;
    virtual IPreferences& Preferences() = 0;
    // Plays a restart: a new store over what was made durable.
    virtual void Reopen() = 0;
};

class MemoryHarness : public Harness {
  public:
    ISaveStore& Store() override { return *store_; }
    IPreferences& Preferences() override { return *preferences_; }
    // A clean shutdown, as the file's destructor does: pending changes are committed first.
    void Reopen() override {
        // Commit() is refused while a batch is open, so a test must end its batches before
        // Reopen() or the pending writes do not reach the new store.
        store_->Commit();
        preferences_->Save();
        // The new store is built from the old one's rows before the assignment destroys the old
        // one, so the rows are still there to read.
        store_ = std::make_unique<MemorySaveStore>(store_->Persisted());
        preferences_ = std::make_unique<MemoryPreferences>(preferences_->Persisted());
    }

  private:
    std::unique_ptr<MemorySaveStore> store_ = std::make_unique<MemorySaveStore>();
    std::unique_ptr<MemoryPreferences> preferences_ = std::make_unique<MemoryPreferences>();
};

class FileHarness : public Harness {
  public:
    ISaveStore& Store() override { return file_->Store(); }
    IPreferences& Preferences() override { return file_->Preferences(); }
    void Reopen() override {
        // The old file must be closed before the same path is opened again. A plain assignment
        // would build the new SaveFile first, while the old one still held its pending changes.
        file_.reset();
        file_ = std::make_unique<SaveFile>(dir_ / "save.db");
    }

  private:
    // Declared before file_, whose initialiser uses it. Members are destroyed in reverse, so the
    // file is closed before its folder goes.
    TempDir dir_;
    std::unique_ptr<SaveFile> file_ = std::make_unique<SaveFile>(dir_ / "save.db");
};

// Each TEST_P body runs once per parameter value, with a fixture and harness of its own: true
// picks the file, false the in-memory pair.
class StoreTest : public ::testing::TestWithParam<bool> {
  protected:
    // One branch names the base pointer type outright, since the two unique_ptr types have no
    // common type for ?: to settle on.
    std::unique_ptr<Harness> harness_ = GetParam() ? std::unique_ptr<Harness>(std::make_unique<FileHarness>())
                                                   : std::make_unique<MemoryHarness>();
    ISaveStore& Store() { return harness_->Store(); }
    IPreferences& Preferences() { return harness_->Preferences(); }
};

// Lets floats be compared by their bits: == would take -0.0f for 0.0f and would fail a NaN even
// when it came back unchanged.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

TEST_P(StoreTest, ValuesComeBackExactAfterARestart) {
    const int ints[] = {0, 1, -1, INT_MIN, INT_MAX};
    // Values that a text or rounding step could spoil: signed zeros, subnormals (FLT_TRUE_MIN and
    // half of FLT_MIN), the largest float, infinity and a NaN with payload bits set.
    const float floats[] = {0.049999997f,
                            -0.0f,
                            0.0f,
                            FLT_TRUE_MIN,
                            FLT_MIN * 0.5f,
                            3.4028235e38f,
                            -1e-30f,
                            std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7FC01234u)};
    for (size_t i = 0; i < std::size(ints); ++i) Store().SaveInt(fmt::format("i{}", i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) Store().SaveFloat(fmt::format("f{}", i), floats[i]);
    Store().SaveBool("yes", true);
    Store().SaveBool("no", false);
    Store().SaveInt("i0", 5);  // overwritten key keeps the last value
    // Outside a batch a save commits at once, so nothing is pending here.
    EXPECT_FALSE(Store().HasUncommitted());
    harness_->Reopen();

    // The default 9 is not among the saved numbers, and the bool defaults are the opposite of what
    // was saved, so a lost key cannot pass.
    EXPECT_EQ(Store().LoadInt("i0", 9), 5);
    // Starts at 1 because i0 was overwritten and no longer holds ints[0].
    for (size_t i = 1; i < std::size(ints); ++i)
        EXPECT_EQ(Store().LoadInt(fmt::format("i{}", i), 9), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(Bits(Store().LoadFloat(fmt::format("f{}", i), 9.0f)), Bits(floats[i])) << floats[i];
    EXPECT_TRUE(Store().LoadBool("yes", false));
    EXPECT_FALSE(Store().LoadBool("no", true));
    EXPECT_TRUE(Store().HasKey("no"));
}

TEST_P(StoreTest, AbsentKeysGiveTheDefaultSilently) {
    eng::log::Capture capture;
    EXPECT_EQ(Store().LoadInt("Level", 1), 1);
    EXPECT_EQ(Bits(Store().LoadFloat("Speed", -0.0f)), Bits(-0.0f));
    EXPECT_TRUE(Store().LoadBool("Sound", true));
    EXPECT_FALSE(Store().HasKey("Level"));
    EXPECT_EQ(Preferences().GetString("Language", "en"), "en");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_P(StoreTest, AnotherTypeLoadsTheDefaultWithAWarning) {
    Store().SaveFloat("Coins", 1.5f);
    Store().SaveBool("Tutorial", true);
    Preferences().SetString("Volume", "loud");
    harness_->Reopen();
    struct Case {
        // Kept as a callable so that the load runs inside the loop, after that case's log capture
        // has begun.
        std::function<bool()> loadsDefault;
        const char* fragment;
    };
    // The int default 7 differs from what converting 1.5 would give, and 2.0 from what converting
    // true would give, so a silent conversion fails the case.
    const std::vector<Case> cases = {
        {[&] { return Store().LoadInt("Coins", 7) == 7; },
         "key \"Coins\" is stored as float, read as int: using the default 7"},
        {[&] { return Store().LoadBool("Coins", true); }, "key \"Coins\" is stored as float, read as bool"},
        {[&] { return Store().LoadFloat("Tutorial", 2.0f) == 2.0f; },
         "key \"Tutorial\" is stored as bool, read as float"},
        {[&] { return Preferences().GetInt("Volume", 3) == 3; },
         "key \"Volume\" is stored as string, read as int"},
    };
    for (const Case& c : cases) {
        eng::log::Capture capture;
        EXPECT_TRUE(c.loadsDefault()) << c.fragment;
        EXPECT_TRUE(capture.Contains(Level::Warning, c.fragment)) << c.fragment;
    }
    EXPECT_EQ(Store().LoadFloat("Coins", 0.0f), 1.5f) << "the stored value is untouched";
}

TEST_P(StoreTest, BatchCommitsOnceAtTheOutermostEnd) {
    Store().BeginBatch();
    Store().SaveInt("a", 1);
    Store().BeginBatch();
    Store().SaveInt("b", 2);
    // Two batches are open before this call and one after it, so a and b are still waiting.
    EXPECT_FALSE(Store().EndBatch()) << "inner end leaves the writes pending";
    EXPECT_FALSE(Store().Commit()) << "commit waits for the open batch";
    EXPECT_EQ(Store().LoadInt("b", 0), 2) << "loads see pending writes";
    EXPECT_TRUE(Store().HasUncommitted());
    {
        // The scope object opens a nested batch and ends it in its destructor; the outer one is
        // still open, so c stays pending as well.
        SaveBatch batch(Store());
        Store().SaveBool("c", true);
    }
    EXPECT_TRUE(Store().HasUncommitted());
    EXPECT_TRUE(Store().EndBatch());
    EXPECT_FALSE(Store().HasUncommitted());
    harness_->Reopen();
    EXPECT_EQ(Store().LoadInt("a", 0) + Store().LoadInt("b", 0), 3);
    EXPECT_TRUE(Store().LoadBool("c", false));
}

TEST_P(StoreTest, PreferencesChangeInMemoryUntilSave) {
    IPreferences& p = Preferences();
    p.SetInt("Music", 1);
    p.SetFloat("Volume", 0.049999997f);
    p.SetString("Language", "fr");
    // A quote and SQL text must come back as plain characters, which would break if the value were
    // pasted into a statement.
    p.SetString("Nick", "Robert'); DROP TABLE save;--");
    EXPECT_TRUE(p.HasUnsaved());
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(p.HasUnsaved());
    harness_->Reopen();
    EXPECT_EQ(Preferences().GetInt("Music", 0), 1);
    EXPECT_EQ(Bits(Preferences().GetFloat("Volume", 0)), Bits(0.049999997f));
    EXPECT_EQ(Preferences().GetString("Nick", ""), "Robert'); DROP TABLE save;--");

    // A deletion is a pending change like a set: it needs Save() to outlast the restart.
    Preferences().DeleteKey("Music");
    EXPECT_FALSE(Preferences().HasKey("Music"));
    EXPECT_TRUE(Preferences().Save());
    harness_->Reopen();
    EXPECT_FALSE(Preferences().HasKey("Music"));
    EXPECT_EQ(Preferences().GetString("Language", ""), "fr");

    Preferences().DeleteAll();
    Preferences().SetInt("After", 2);  // a key set after DeleteAll survives it
    EXPECT_TRUE(Preferences().Save());
    Store().SaveInt("Level", 4);
    harness_->Reopen();
    EXPECT_FALSE(Preferences().HasKey("Language"));
    EXPECT_EQ(Preferences().GetInt("After", 0), 2);
    EXPECT_EQ(Store().LoadInt("Level", 0), 4) << "the save table is a separate table";
}

// The function gives the test name suffixes, as in
// Stores/StoreTest.BatchCommitsOnceAtTheOutermostEnd/File; they must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// ---------------------------------------------------------------------------

TEST(MemorySaveStore, LogsWritesInOrderAndPersistsOnlyCommits) {
    MemorySaveStore store;
    {
        SaveBatch batch(store);
        store.SaveInt("Level", 3);
        store.SaveFloat("Money", 0.5f);
        store.SaveBool("Won", true);
        EXPECT_TRUE(store.Persisted().empty()) << "nothing of the batch before its end";
    }
    // Checked after the scope, because the SaveBatch destructor does the commit. ASSERT stops the
    // test before the indexing below if the size is wrong.
    ASSERT_EQ(store.WriteLog().size(), 3u);
    EXPECT_EQ(store.WriteLog()[1].key, "Money");
    EXPECT_EQ(store.WriteLog()[1].type, ValueType::Float);
    EXPECT_TRUE(SameValue(store.WriteLog()[1].value, Value(0.5f)));
    EXPECT_EQ(store.Persisted().size(), 3u);
    EXPECT_EQ(store.CommitCount(), 1);
}

TEST(MemorySaveStore, FailedCommitKeepsValuesAndIsRetriedWhole) {
    eng::log::Capture capture;
    // Starts with one durable row, so the counts below are 1 after the failed commit and 1 + 5 = 6
    // after the good one; saving Level again replaces its row.
    MemorySaveStore store(Rows{{"Level", 1}});
    store.SetFailing(true);
    store.BeginBatch();
    for (const char* key : {"a", "b", "c", "d", "e"}) store.SaveInt(key, 7);
    EXPECT_FALSE(store.EndBatch());
    EXPECT_EQ(capture.Count(Level::Error), 1);
    EXPECT_EQ(store.Persisted().size(), 1u) << "none of the batch";
    EXPECT_EQ(store.LoadInt("c", 0), 7) << "kept in memory";
    EXPECT_TRUE(store.HasUncommitted());

    store.SetFailing(false);
    store.SaveInt("Level", 2);  // the next commit carries the earlier batch along
    EXPECT_FALSE(store.HasUncommitted());
    EXPECT_EQ(store.Persisted().size(), 6u);
    EXPECT_TRUE(SameValue(store.Persisted().at("Level"), Value(2)));
}

TEST(MemoryPreferences, ChangesBecomeDurableOnlyAtSave) {
    MemoryPreferences preferences(Rows{{"Music", 1}, {"Sound", 1}});
    preferences.SetInt("Music", 0);
    preferences.DeleteKey("Sound");
    // Both old rows still stand until Save(), which then applies the change and the deletion: two
    // rows become one.
    EXPECT_EQ(preferences.Persisted().size(), 2u);
    EXPECT_TRUE(SameValue(preferences.Persisted().at("Music"), Value(1)));
    EXPECT_TRUE(preferences.Save());
    EXPECT_EQ(preferences.Persisted().size(), 1u);
    EXPECT_TRUE(SameValue(preferences.Persisted().at("Music"), Value(0)));
    EXPECT_TRUE(preferences.Save()) << "nothing to write";
    // The second Save() had no changes, so it reported success without counting as a commit.
    EXPECT_EQ(preferences.CommitCount(), 1);
}

TEST(MemorySaveStore, FloatKeyStoredAsIntIsNotCoerced) {
    // An int 3 could be turned into 3.0f, so getting the default 1.0f shows that no conversion
    // took place.
    MemorySaveStore store(Rows{{"Speed", 3}});
    eng::log::Capture capture;
    EXPECT_EQ(store.LoadFloat("Speed", 1.0f), 1.0f);
    EXPECT_TRUE(
        capture.Contains(Level::Warning, "memory save store: key \"Speed\" is stored as int, read as float"));
}

}  // namespace
