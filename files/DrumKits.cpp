// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrumKits.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "SimpleXml.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// Finds and reads drum kits on disk. FindDrumKits walks the given root folders and hands each
// sub-folder holding a drumkit.xml to ReadDrumKit, which checks the file in steps, parses it and
// asks sampleOf for one existing sample per instrument. A failed check comes back as text in the
// result's error, so a damaged kit lands in the list's errors and the search goes on. The limit
// here is 8 × 1,048,576 = 8,388,608 bytes.
constexpr std::uintmax_t kLargestDescription = 8 << 20;

// Every <layer> below the instrument, whether directly or inside components.
void collectLayers(const XmlElement& e, std::vector<const XmlElement*>& out)
{
    for (const auto& c : e.children) {
        // A layer is taken whole and not searched further. The pointers stay owned by the XML
        // tree, so they hold only while that tree lives.
        if (c->name == "layer")
            out.push_back(c.get());
        else
            collectLayers(*c, out);
    }
}

fs::path inFolder(const fs::path& folder, const std::string& file)
{
    const fs::path p(file);
    // Folds "." and ".." by text alone, without asking the disk: "../b/kick.wav" in /k/a becomes
    // /k/b/kick.wav.
    return (p.is_absolute() ? p : folder / p).lexically_normal();
}

// The sample played at full velocity: the layer reaching highest, the first of equals,
// among those whose file is there; older kits name one file on the instrument itself.
// Empty when there is none.
std::string sampleOf(const XmlElement& instrument, const fs::path& folder)
{
    std::vector<const XmlElement*> layers;
    collectLayers(instrument, layers);
    const XmlElement* best = nullptr;
    // Starts below zero so that a layer whose max is 0 can still be chosen.
    double bestMax = -1.0;
    for (const XmlElement* l : layers) {
        std::error_code ec;
        if (l->childText("filename").empty() || !fs::is_regular_file(inFolder(folder, l->childText("filename")), ec))
            continue;
        // A layer whose max is missing or not a number counts as reaching full velocity.
        double max = 1.0;
        try {
            if (!l->childText("max").empty())
                max = std::stod(l->childText("max"));
        } catch (...) {
        }
        // Strictly greater, so the first of equals stays: with 0.5, 1.0, 1.0 the second layer
        // wins.
        if (max > bestMax) {
            bestMax = max;
            best = l;
        }
    }
    const std::string file = best ? best->childText("filename") : instrument.childText("filename");
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(inFolder(folder, file), ec) ? inFolder(folder, file).string()
                                                                             : std::string();
}

}  // namespace

DrumKitReadResult ReadDrumKit(const std::string& folder)
{
    DrumKitReadResult result;
    const fs::path file = fs::path(folder) / "drumkit.xml";
    // Fills in the error and returns a copy of result, so each check below can leave in one
    // statement.
    auto damaged = [&](const std::string& why) {
        result.error = "The drum kit description " + file.string() + " cannot be used: " + why + ".";
        return result;
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return damaged("it cannot be read");
    // Checked before reading, so that an oversized file is never loaded into memory.
    if (size > kLargestDescription)
        return damaged("it is too large");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        return damaged("it cannot be read");
    const XmlReadResult xml = ReadXml(text.str());
    if (!xml.root)
        return damaged("it is not well-formed XML, " + xml.error);
    if (xml.root->name != "drumkit_info")
        return damaged("it does not describe a drum kit");

    DrumKit& kit = result.kit;
    kit.folder = folder;
    kit.name = xml.root->childText("name");
    if (kit.name.empty())
        kit.name = fs::path(folder).filename().string();
    kit.license = xml.root->childText("license");
    if (const XmlElement* list = xml.root->child("instrumentList")) {
        for (const auto& i : list->children) {
            if (i->name != "instrument")
                continue;
            const std::string sample = sampleOf(*i, folder);
            const std::string name = i->childText("name");
            // An instrument lacking a name or an existing sample is dropped without an error; only
            // a kit left with none is refused below.
            if (!sample.empty() && !name.empty())
                kit.instruments.push_back({name, sample});
        }
    }
    if (kit.instruments.empty())
        return damaged("it lists no instrument with a sample");
    return result;
}

std::vector<std::string> DrumKitRoots(const std::string& home, const std::string& xdgDataHome)
{
    std::vector<std::string> roots = {"/usr/share/hydrogen/data/drumkits", "/usr/local/share/hydrogen/data/drumkits"};
    if (!home.empty())
        roots.push_back((fs::path(home) / ".hydrogen/data/drumkits").string());
    // A given xdgDataHome wins over home; with both empty the path stays empty and no data folder
    // is added.
    const fs::path data = !xdgDataHome.empty() ? fs::path(xdgDataHome)
                          : !home.empty()      ? fs::path(home) / ".local/share"
                                               : fs::path();
    if (!data.empty())
        roots.push_back((data / "hydrogen/data/drumkits").string());
    return roots;
}

DrumKitList FindDrumKits(const std::vector<std::string>& roots)
{
    DrumKitList list;
    for (const std::string& root : roots) {
        std::error_code ec;
        std::vector<fs::path> folders;
        // The error code keeps a missing or unreadable root from throwing here: the loop just ends
        // with the folders found so far.
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (fs::exists(it->path() / "drumkit.xml"))
                folders.push_back(it->path());
        // Directory order is unspecified; sorting makes the result repeatable.
        std::sort(folders.begin(), folders.end());
        for (const fs::path& f : folders) {
            DrumKitReadResult r = ReadDrumKit(f.string());
            if (r.error.empty())
                list.kits.push_back(std::move(r.kit));
            else
                list.errors.push_back(r.error);
        }
    }
    // Stable, so kits of equal name keep the order of their roots and then of their paths. Names
    // compare by character code, which puts "Zed" before "acoustic".
    std::stable_sort(list.kits.begin(), list.kits.end(),
                     [](const DrumKit& a, const DrumKit& b) { return a.name < b.name; });
    return list;
}

}  // namespace tabulon
