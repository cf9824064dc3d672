/*
 * Gathers what a removal's report shows from the install record and the removal's plan: the patch,
 * how many installs it takes back, per-file counts from the plan, and every other patch the record
 * still holds.
 */
#include "installer/deploy/removal_summary.hpp"

std::vector<patch_mention> other_patches(const install_record& record, const std::string& patch) {
    std::vector<patch_mention> others;
    for (const installed_patch& entry : record.patches) {
        if (entry.name != patch) others.push_back({entry.name, entry.installed});
    }
    return others;
}

removal_summary summarize_removal(const install_record& record, const run_plan& removal) {
    removal_summary summary;
    summary.patch = removal.patch;
    // Without a record entry for the patch, installs keeps its default of one.
    if (const installed_patch* entry = record.patch(removal.patch)) summary.installs = entry->installs;
    for (const planned_file& file : removal.files) {
        if (!file.former.empty()) ++summary.replaced;
        if (file.action == file_action::already_restored) ++summary.already_restored;
    }
    summary.still_installed = other_patches(record, removal.patch);
    return summary;
}
