// Writes the editorlist target's seeds with the list file's own writer: a
// file of markers with every field set, one with no object, one whose
// markers bind by name, one of tracks carrying their points, and cuts of
// the first and the tracks (which the reader refuses).
#include <cstdio>
#include <string>
#include <vector>

#include "game/editors/editorlistfuzzinput.h"
#include "testsupport/pakwriter.h"

namespace {

using editorlistfuzz::Fill;
using editorlistfuzz::Marker;

bool Put(const std::string& dir, const std::string& name, const std::vector<u8>& bytes) {
    return !bytes.empty() && testsupport::WriteFileBytes(dir + "/" + name, testsupport::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_editorlist_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const EditorListInfo info{3, 1.0f, 1};
    editorlistfuzz::Setup markers;
    Fill(markers.markers.Add("Lamp", 0, 0, 0), 1);
    Fill(markers.markers.Add("Crate07", 0, 0, 0), 2);
    Marker* hidden = markers.markers.Add("Hidden", 0, 0, 0);
    hidden->flags = OBJECT_NOT_SAVED;
    const std::vector<u8> full = editorlistfuzz::Write(&markers.registry, info);
    editorlistfuzz::Setup empty;
    editorlistfuzz::Setup bound;
    Fill(bound.markers.Add("Post", 0, 0, 0), 3);
    bound.markers.markers[0].flags = OBJECT_BIND_BY_NAME;
    editorlistfuzz::Setup tracks;
    Fill(tracks.markers.Add("Lamp", 0, 0, 0), 4);
    tracks.tracks.Add("Road", 3);
    tracks.tracks.Add("Empty", 0);
    const std::vector<u8> carried = editorlistfuzz::Write(&tracks.registry, info);
    bool ok = Put(dir, "good_tracks", carried) &&
              Put(dir, "cut_tracks", std::vector<u8>(carried.begin(), carried.end() - 7)) &&
              Put(dir, "good_markers", full) && Put(dir, "good_empty", editorlistfuzz::Write(&empty.registry, info)) &&
              Put(dir, "good_bound", editorlistfuzz::Write(&bound.registry, info));
    for (size_t cut : {full.size() / 3, full.size() / 2, full.size() - 1})
        ok = ok && Put(dir, "cut_" + std::to_string(cut), std::vector<u8>(full.begin(), full.begin() + (long)cut));
    return ok ? 0 : 1;
}
