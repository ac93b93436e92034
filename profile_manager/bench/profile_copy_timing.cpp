// Times a copy and a rename of a profile of 20,000 values in 2,000 keys
// against Wine's registry and registry editor, step by step: the registry
// editor's export and import runs against the program's own rewriting.
//
//   ostavel_copy_timing.exe      (inside a Wine session)
#include "profile_manager/bench/profile_fixture.h"
#include "profile_manager/core/profile_file.h"
#include "profile_manager/store/profile_store.h"
#include "profile_manager/store/registry_keys.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

const char kProduct[] = "Software\\Veltrana\\OstavelBenchmark";
const char kRoot[] = "Software\\Veltrana\\OstavelBenchmark\\Profiles";

// step() is evaluated before ok, so every step runs and is timed even after an earlier one failed;
// its result is then folded into ok.
double Seconds(const std::function<bool()>& step, bool& ok) {
    auto start = std::chrono::steady_clock::now();
    ok = step() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool FillProfile(const std::string& name) {
    support::unique_hkey profile = ostavel::CreateKey(HKEY_CURRENT_USER, std::string(kRoot) + "\\" + name);
    if (!profile || !ostavel::WriteStringValue(profile.get(), nullptr, "A profile of many settings")) return false;
    for (int key = 0; key < ostavel::bench::kKeys; ++key) {
        // The key index divided by 100 picks the group, so keys 0 to 99 go in Group0 and key 1999
        // in Group19. Key 3's value 4 gets the text "value 34", matching the fixture's text.
        std::string path = "Group" + std::to_string(key / 100) + "\\Key" + std::to_string(key);
        support::unique_hkey child = ostavel::CreateKey(profile.get(), path);
        if (!child) return false;
        for (int value = 0; value < ostavel::bench::kValuesPerKey; ++value)
            if (!ostavel::WriteStringValue(child.get(), ("Setting" + std::to_string(value)).c_str(),
                                           "value " + std::to_string(key * 10 + value) + " with some text"))
                return false;
    }
    return true;
}

}  // namespace

int main() {
    ostavel::DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
    ostavel::ProfileStore store({"Software\\Veltrana\\", "\\Profiles"},
                                [](const std::string& text) { std::printf("message: %s\n", text.c_str()); });
    // The root key must exist before SelectRoot can select it.
    bool ok = static_cast<bool>(ostavel::CreateKey(HKEY_CURRENT_USER, kRoot)) && store.SelectRoot(kRoot);
    // Survey is written straight through registry keys, not through the store, so it holds the
    // fixture's layout of keys and values.
    ok = ok && store.CreateProfile("Keep", std::nullopt) && store.SetCurrentProfile("Keep") && FillProfile("Survey");
    if (!ok) {
        std::puts("could not prepare the profile");
        return 1;
    }

    // The copy's steps, one by one.
    ostavel::TempFile exported, rewritten;
    // If making either temporary file fails, ok turns false, but the timed steps below still run.
    ok = exported.Make() && rewritten.Make();
    double export_seconds = Seconds([&] { return store.ExportProfile("Survey", exported.path()); }, ok);
    ostavel::RewriteOutcome outcome;
    double rewrite_seconds = Seconds(
        [&] {
            // Key paths naming Survey are rewritten to name Survey copy. The outcome counts the
            // lines read and the lines replaced, which the report prints.
            outcome = ostavel::RewriteProfileFile(exported.path(), rewritten.path(), std::string(kRoot) + "\\Survey",
                                                  std::string(kRoot) + "\\Survey copy", ostavel::SystemCodec());
            return outcome.ok;
        },
        ok);
    double import_seconds = Seconds([&] { return store.ImportProfileFile(rewritten.path()); }, ok);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // Only the size's low 32 bits are printed. If the call fails, the zero-initialised record
    // reports 0.
    GetFileAttributesExA(exported.path().c_str(), GetFileExInfoStandard, &attributes);

    // The whole operations as the program runs them.
    double copy_seconds = Seconds([&] { return store.CopyProfile("Survey", "Survey 2", std::nullopt); }, ok);
    // The rename acts on the profile the copy just made, so Survey 2 becomes Survey 3.
    double rename_seconds = Seconds([&] { return store.RenameProfile("Survey 2", "Survey 3", std::nullopt); }, ok);

    std::printf("profile: %d keys, %d values; export file %lu bytes, %zu lines, %zu rewritten\n",
                ostavel::bench::kKeys, ostavel::bench::kKeys * ostavel::bench::kValuesPerKey,
                attributes.nFileSizeLow, outcome.lines, outcome.replaced_lines);
    std::printf("registry editor export: %8.3f s\n", export_seconds);
    std::printf("rewriting (ours):       %8.3f s  (%.2f%% of the editor's export + import)\n", rewrite_seconds,
                100.0 * rewrite_seconds / (export_seconds + import_seconds));
    std::printf("registry editor import: %8.3f s\n", import_seconds);
    std::printf("whole copy:             %8.3f s\n", copy_seconds);
    std::printf("whole rename:           %8.3f s\n", rename_seconds);
    ostavel::DeleteKeyTree(HKEY_CURRENT_USER, kProduct);
    std::puts(ok ? "all steps succeeded" : "a step failed");
    // The exit code is 0 only when every timed and preparing step succeeded.
    return ok ? 0 : 1;
}
