/*
 * Checks how the program picks its folders: the user data root, a device's folder below it, and
 * the program folder with the default templates. The lookups take the environment value as an
 * argument, so the tests pass strings and never change the process environment. Folder creation
 * runs in the fixture's own folder.
 */
#include "platform/app_paths.h"

#include "profile_test_support.h"

namespace kx::paths {
namespace {

class AppPathsTest : public test::ProfileTest {};

TEST(AppPaths, UserRootFollowsXdgDataHome) {
    EXPECT_EQ(UserDataRootFrom("/data/u", "/home/u"), "/data/u/Kestrelix");
    EXPECT_EQ(UserDataRootFrom(nullptr, "/home/u"), "/home/u/.local/share/Kestrelix");
    EXPECT_EQ(UserDataRootFrom("", "/home/u"), "/home/u/.local/share/Kestrelix");
    // The XDG rules accept only absolute paths, so a relative value counts as unset.
    EXPECT_EQ(UserDataRootFrom("relative/dir", "/home/u"), "/home/u/.local/share/Kestrelix");
}

TEST_F(AppPathsTest, DeviceFolderIsCreatedAndNamesStayInside) {
    auto folder = DeviceFolder(Folder() / "Kestrelix", "MousePad");
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
    EXPECT_EQ(*folder, Folder() / "Kestrelix" / "MousePad");
    for (const char* bad : {"", ".", "..", "../keyboard", "a/b"}) {
        EXPECT_FALSE(DeviceFolder(Folder(), bad).has_value()) << bad;
    }
    // A plain file as the parent makes creation fail although "HD" is a valid name.
    test::WriteText(Folder() / "file", "");
    EXPECT_FALSE(DeviceFolder(Folder() / "file", "HD").has_value());
}

TEST_F(AppPathsTest, ProgramFolderResolution) {
    std::filesystem::path build = Folder() / "build" / "bin";
    std::filesystem::path installed = Folder() / "usr" / "bin";
    // Only the build folder gets DefaultData, which makes it its own program folder; the installed
    // one resolves to ../share/kestrelix.
    std::filesystem::create_directories(build / "DefaultData");
    std::filesystem::create_directories(installed);
    EXPECT_EQ(ProgramFolderFrom("/opt/kx", build), "/opt/kx");
    EXPECT_EQ(ProgramFolderFrom(nullptr, build), build);
    EXPECT_EQ(ProgramFolderFrom("", installed), Folder() / "usr" / "share" / "kestrelix");
    EXPECT_EQ(DefaultTemplatePath("/p/DefaultData", "keyboard"), "/p/DefaultData/keyboard.Json");
}

TEST(AppPaths, ExecutableFolderHoldsThisTest) {
    EXPECT_TRUE(std::filesystem::is_directory(ExecutableFolder()));
}

} // namespace
} // namespace kx::paths
