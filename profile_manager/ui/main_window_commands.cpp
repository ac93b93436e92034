// The main window's commands on profiles, files and roots.
#include "profile_manager/res/kaltrem_ids.h"
#include "profile_manager/store/profile_names.h"
#include "profile_manager/ui/main_window.h"
#include "profile_manager/ui/name_dialog.h"
#include "profile_manager/ui/resources.h"
#include "profile_manager/ui/root_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace ostavel::ui {
namespace {

// Written without a dot, because it serves both as the value filled into the filter text and as
// lpstrDefExt, which takes the extension without its period.
constexpr char kProfileFileExtension[] = "arg";

// The file dialogs' filter: the library's text with "|" between its parts.
std::vector<char> FileFilter() {
    // The common file dialogs want NUL-separated description and pattern pairs ending in a double
    // NUL, which a string table entry cannot hold, hence the "|" separators.
    std::string text = Resources::Format(IDS_FILE_FILTER, kProfileFileExtension);
    std::vector<char> filter(text.begin(), text.end());
    for (char& c : filter)
        if (c == '|') c = '\0';
    // The first NUL ends the last pattern and the second ends the list, e.g. "Profiles|*.arg"
    // becomes "Profiles\0*.arg\0\0".
    filter.push_back('\0');
    filter.push_back('\0');
    return filter;
}

// Asks for a profile file; empty when cancelled.
std::string AskForFile(HWND owner, bool save, const std::string& initial_name) {
    std::vector<char> filter = FileFilter();
    // The buffer is zero-filled and the copy leaves at least its last byte untouched, so the
    // initial name is always NUL-terminated.
    std::vector<char> path(32768, '\0');
    initial_name.copy(path.data(), std::min(initial_name.size(), path.size() - 1));
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.data();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrDefExt = kProfileFileExtension;
    // Saving asks before overwriting a file; opening accepts only a file that exists.
    dialog.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    bool chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    // A cancel and a dialog error both give an empty string, which every caller takes as
    // cancelled.
    return chosen ? std::string(path.data()) : std::string();
}

// "C:\dir\Survey.arg" -> "Survey".
std::string FileTitle(const std::string& path) {
    // Colon is a separator too, so "C:Survey.arg" gives "Survey".
    std::size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // A name whose only dot comes first is kept whole, e.g. ".arg" stays ".arg".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

void MainWindow::NewProfile() {
    NameDialog dialog(Resources::String(IDS_TITLE_NEW), {}, {});
    if (!dialog.Run(window())) return;
    const std::string& name = dialog.name();
    // An existing name is replaced only after confirmation (default Yes), and never when it is the
    // current profile.
    bool exists = store_.ProfileExists(name);
    if (exists) {
        if (IsCurrentProfile(name)) {
            Resources::Message(window(), Resources::String(IDS_CURRENT_NOT_CHANGEABLE), MB_ICONEXCLAMATION);
            return;
        }
        if (!ConfirmOverwrite(name, MB_DEFBUTTON1)) return;
    }
    // On failure the list is reloaded from the registry, because the store may have been left
    // partly changed.
    if (!store_.CreateProfile(name, dialog.description())) {
        ShowRegistryAsItIs();
        return;
    }
    PutName(name, exists);
    ShowChangedList(name);
}

void MainWindow::CopySelected() {
    std::optional<std::string> source = SelectedName();
    if (!source) return;
    NameDialog dialog(Resources::String(IDS_TITLE_COPY), {}, {});
    if (!dialog.Run(window())) return;
    const std::string& name = dialog.name();
    bool exists = store_.ProfileExists(name);
    // A copy may overwrite an existing profile once confirmed; the default button is Yes.
    if (exists && !ConfirmOverwrite(name, MB_DEFBUTTON1)) return;
    if (!store_.CopyProfile(*source, name, dialog.description())) {
        ShowRegistryAsItIs();
        return;
    }
    PutName(name, exists);
    ShowChangedList(name);
}

void MainWindow::RenameSelected() {
    std::optional<std::string> old_name = SelectedName();
    if (!old_name) return;
    std::string description;
    // The return value is not checked; the dialog starts with whatever text this call put into
    // description.
    store_.GetDescription(*old_name, description);
    NameDialog dialog(Resources::String(IDS_TITLE_RENAME), *old_name, description);
    if (!dialog.Run(window())) return;
    const std::string& name = dialog.name();
    // Only an exactly equal name updates just the description; a name that differs only in letter
    // case goes on to the rename.
    if (name == *old_name) {
        store_.SetDescription(name, dialog.description());
        ShowDescription();
        return;
    }
    // A name that differs only in letter case is the same profile: nothing
    // else is replaced, and the entry keeps its place.
    bool replaces_other = store_.ProfileExists(name) && !SameName(name, *old_name);
    if (store_.ProfileExists(name) && !ConfirmOverwrite(name, MB_DEFBUTTON2)) return;
    if (!store_.RenameProfile(*old_name, name, dialog.description())) {
        ShowRegistryAsItIs();
        return;
    }
    // When another profile was replaced, the old entry goes and the replaced entry takes the
    // registry's spelling.
    if (replaces_other) {
        RemoveName(*old_name);
        PutName(name, true);
    } else {
        // Otherwise the entry is rewritten in place with the registry's spelling, or with the
        // typed name when SpelledName returns empty.
        std::string spelled = store_.SpelledName(name);
        for (std::string& listed : names_)
            if (SameName(listed, *old_name)) listed = spelled.empty() ? name : spelled;
    }
    ShowChangedList(name);
}

void MainWindow::DeleteSelected() {
    std::optional<std::string> name = SelectedName();
    if (!name) return;
    std::string current;
    // Deletion is also refused when the current profile cannot be read.
    if (!store_.GetCurrentProfile(current) || SameName(current, *name)) {
        Resources::Message(window(), Resources::String(IDS_CURRENT_NOT_CHANGEABLE), MB_ICONEXCLAMATION);
        return;
    }
    if (Resources::Message(window(), Resources::String(IDS_CONFIRM_DELETE), MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) !=
        IDYES)
        return;
    // The entry leaves the list only after the backup was written and the profile deleted;
    // afterwards nothing is selected.
    if (!DeleteWithBackup(*name)) return;
    RemoveName(*name);
    ShowChangedList({});
}

void MainWindow::MakeSelectedCurrent() {
    if (std::optional<std::string> name = SelectedName()) {
        // The result is not checked; the label is refreshed either way.
        store_.SetCurrentProfile(*name);
        UpdateLabel();
    }
}

void MainWindow::ExportSelected() {
    std::optional<std::string> name = SelectedName();
    if (!name) return;
    // The profile's name is proposed as the file name; the export's result is not checked.
    std::string path = AskForFile(window(), true, *name);
    if (!path.empty()) store_.ExportProfile(*name, path);
}

void MainWindow::ImportFile() {
    std::string path = AskForFile(window(), false, {});
    if (path.empty()) return;
    std::string found_name, description;
    // Only the description read here is used; the proposed name comes from the file's title, and
    // the read's result is not checked.
    store_.ReadProfileFileHeader(path, found_name, description);
    NameDialog dialog(Resources::String(IDS_TITLE_IMPORT), FileTitle(path), description);
    if (!dialog.Run(window())) return;
    const std::string& name = dialog.name();
    bool exists = store_.ProfileExists(name);
    if (exists && !ConfirmOverwrite(name, MB_DEFBUTTON2)) return;
    // The profile enters the list only when both the import and the description write succeed.
    if (store_.ImportProfile(path, name) && store_.SetDescription(name, dialog.description())) {
        PutName(name, exists);
        ShowChangedList(name);
        return;
    }
    Resources::Message(window(), Resources::String(IDS_IMPORT_FAILED), MB_ICONEXCLAMATION);
    ShowRegistryAsItIs();
}

void MainWindow::ChooseRoot() {
    RootDialog dialog(store_);
    if (!dialog.Run(window())) return;
    const std::string& path = dialog.chosen_path();
    // Nothing changes for an empty choice, for the same root (compared with SameName) or when
    // SelectRoot fails; otherwise every view is rebuilt with nothing selected.
    if (!path.empty() && !SameName(path, store_.root_path()) && store_.SelectRoot(path)) RefreshAll();
}

}  // namespace ostavel::ui
