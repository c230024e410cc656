/*
 * Checks how assets are located, loaded and shared. The first tests go through the store of a
 * scene fixture: a path is normalised, loaded once by the loader for its kind, and then answered
 * with the same object. The AssetPaths tests work below the store, on a temporary folder tree, and
 * check which files may be read and which paths count as inside the assets folder.
 */
#include "tests/engine/scene/scene_fixture.h"

#include <fstream>

namespace iw {
namespace {

using test::Sample;
using test::SpeedTable;

class AssetStoreTest : public test::SceneTest {};

// Replacing the scene does not reload a data asset: the second scene gets the same record, so walk
// is still the 9 written during play and not the 3.5 read from the file.
TEST_F(AssetStoreTest, ASharedDataAssetIsOneRecordAcrossSceneLoads) {
    world.replaceScene(load("scenes/first.json"));
    Sample& first = *world.scene().findFirst<Sample>();
    ASSERT_TRUE(first.table);
    EXPECT_EQ(first.table->walk, 3.5f);
    EXPECT_EQ(first.table->gears, (std::vector<float>{1, 2.5f, 4}));
    EXPECT_EQ(first.table.path, "data/speeds.json");
    first.table->walk = 9;  // a value written during play
    // The record's own address is kept because first refers to a component of the scene about to
    // be replaced and must not be used after that.
    SpeedTable* record = first.table.get();

    world.replaceScene(load("scenes/second.json"));
    auto all = world.scene().findAll<Sample>();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0]->table.get(), record);
    EXPECT_EQ(all[0]->table->walk, 9);
    // Another spelling of the same path is the same asset.
    EXPECT_EQ(assets().get<SpeedTable>("data/./speeds.json").get(), record);
    EXPECT_EQ(assets().loadedCount(), 1u);
}

// An asset kind that describes no record fields, so it needs a loader registered under the name
// assetKind() returns before it can be loaded.
struct Clip {
    static const char* assetKind() { return "Clip"; }
    std::string samples;
};

TEST_F(AssetStoreTest, OtherKindsLoadThroughTheirRegisteredLoader) {
    int calls = 0;
    // The loader holds a reference to calls, so it may run only while this test's locals are
    // alive.
    assets().registerLoader("Clip", [&](AssetStore&, const AssetPath& path) {
        ++calls;
        AssetStore::Loaded out;
        auto clip = std::make_shared<Clip>();
        // On failure the asset stays null and the reason is in out.error.
        if (!readTextFile(path.file, clip->samples, out.error)) return out;
        out.asset = clip;
        return out;
    });
    std::string error;
    auto a = assets().get<Clip>("data/speeds.json", &error);
    // The doubled slash is normalised away, so this request is answered with the object already
    // loaded and calls stays at 1.
    auto b = assets().get<Clip>("data//speeds.json", &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(a->samples.find("walk"), std::string::npos);

    AssetStore::Loaded missing = assets().load("Clip", "data/none.wav");
    EXPECT_EQ(missing.asset, nullptr);
    EXPECT_EQ(missing.error, "data/none.wav: the file does not exist");
    // A failed load does not leave its path marked as loaded.
    EXPECT_FALSE(assets().isLoaded("data/none.wav"));
}

// A loaded asset is identified by its path alone, not by path and kind. The Clip loader registered
// here would succeed, so the refusal comes from the kind already held for that path.
TEST_F(AssetStoreTest, OnePathCannotBeTwoKinds) {
    ASSERT_TRUE(assets().get<SpeedTable>("data/speeds.json"));
    assets().registerLoader("Clip", [](AssetStore&, const AssetPath&) {
        return AssetStore::Loaded{std::make_shared<Clip>(), "", ""};
    });
    std::string error;
    EXPECT_EQ(assets().get<Clip>("data/speeds.json", &error), nullptr);
    EXPECT_EQ(error, "data/speeds.json: already loaded as a SpeedTable, not a Clip");
}

TEST_F(AssetStoreTest, AKindWithoutLoaderIsAnError) {
    std::string error;
    EXPECT_EQ(assets().get<Clip>("data/speeds.json", &error), nullptr);
    EXPECT_EQ(error, "data/speeds.json: no loader for assets of kind Clip");
}

// Builds a fresh tree for each test, with ok.json inside the assets folder and secret.json beside
// that folder, outside it. The test's name is part of the folder's name, so different tests do not
// share a tree, and leftovers of an earlier run are removed first.
class AssetPaths : public ::testing::Test {
protected:
    AssetPaths() {
        base =
            std::filesystem::temp_directory_path() /
            ("iw_asset_paths_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(base);
        // The folders must exist before the files are written, as std::ofstream does not create
        // them.
        std::filesystem::create_directories(base / "assets" / "data");
        std::ofstream(base / "secret.json") << "{}";
        std::ofstream(base / "assets" / "data" / "ok.json") << "{}";
    }
    // remove_all deletes symbolic links without following them, so links that point back to base
    // cause no loop.
    ~AssetPaths() override { std::filesystem::remove_all(base); }
    std::filesystem::path base;
};

TEST_F(AssetPaths, OnlyRegularFilesOfASaneSizeAreRead) {
    auto large = base / "large.json";
    // The temporary stream closes at the end of this statement, so the file is on disk before it
    // is resized.
    std::ofstream(large) << "{}";
    std::filesystem::resize_file(large, maxTextFileBytes + 1);  // sparse: costs no disk
    // Reading /dev/zero would never reach an end, so the kind of file has to be settled before its
    // content is read. The large file is one byte over the limit, the smallest size refused.
    for (const auto& [file, says] : {std::pair<std::filesystem::path, const char*>{
                                         "/dev/zero", "it is not a regular file"},
                                     {"/dev/null", "it is not a regular file"},
                                     {large, "the file is larger than 64 MiB"}}) {
        std::string text, error;
        EXPECT_FALSE(readTextFile(file, text, error)) << file;
        EXPECT_EQ(error, says);
    }
}

// A ".." is refused even when the path would come back inside, as in data/../data/ok.json, while a
// "." is simply dropped. Links are refused both as a folder on the way and as the file itself.
TEST_F(AssetPaths, StayInsideTheAssetsFolder) {
    std::filesystem::create_directory_symlink(base, base / "assets" / "out");
    std::filesystem::create_symlink(base / "secret.json", base / "assets" / "data" / "link.json");
    struct Case {
        const char* path;
        const char* error;  // empty: accepted
    };
    for (const Case& c : {Case{"data/ok.json", ""}, Case{"data/./ok.json", ""},
                          Case{"data/../data/ok.json", "leaves assets/ through \"..\""},
                          Case{"../secret.json", "leaves assets/ through \"..\""},
                          Case{"/etc/passwd", "is absolute"}, Case{"", "is empty"},
                          Case{"data\\ok.json", "backslash"}, Case{"data/", "names a folder"},
                          Case{"out/secret.json", "through a symbolic link"},
                          Case{"data/link.json", "through a symbolic link"}}) {
        AssetPath p = resolveAssetPath(base / "assets", c.path);
        if (*c.error == 0) {
            EXPECT_EQ(p.error, "") << c.path;
            // Both accepted spellings must give the same relative path, so that they name one
            // asset.
            EXPECT_EQ(p.relative, "data/ok.json");
        } else {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << c.path << ": " << p.error;
        }
    }
}

// The store's resolver keeps folders; each answer must still be the full walk's, the second
// time too, when it comes from what was kept.
TEST_F(AssetPaths, TheKeptFoldersGiveTheFullWalksAnswers) {
    auto assets = base / "assets";
    // The links cover separate situations: out leads outside the assets folder, alias and
    // near.json stay within it, and gone points at nothing.
    std::filesystem::create_directory_symlink(base, assets / "out");
    std::filesystem::create_directory_symlink(assets / "data", assets / "alias");
    std::filesystem::create_symlink(base / "secret.json", assets / "data" / "link.json");
    std::filesystem::create_symlink(assets / "data" / "ok.json", assets / "data" / "near.json");
    std::filesystem::create_directory_symlink(base / "missing", assets / "gone");
    AssetPathResolver resolver(assets);
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* path :
             {"data/ok.json", "data/./ok.json", "data/none.json", "none/ok.json", "data/ok.json/x",
              "alias/ok.json", "data/near.json", "out/secret.json", "data/link.json",
              "out/assets/data/ok.json", "gone/x.json", "../secret.json", "", "data/"}) {
            AssetPath kept = resolver.resolve(path), walked = resolveAssetPath(assets, path);
            EXPECT_EQ(kept.error, walked.error) << path;
            EXPECT_EQ(kept.relative, walked.relative) << path;
            EXPECT_EQ(kept.file, walked.file) << path;
        }
    }
    // The loop only proves that both resolvers agree; this also pins down that the link out of the
    // folder is refused.
    EXPECT_NE(resolver.resolve("out/secret.json").error.find("through a symbolic link"),
              std::string::npos);
}

}  // namespace
}  // namespace iw
