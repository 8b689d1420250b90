#pragma once
// The station as the web view and the feed see it: the tracker's figures after a
// tracking pass, put into the snapshot that remote hands to its readers. The
// tracking cycle publishes once per pass.

#include "remote/Snapshot.hpp"

namespace remote {
class StationView;
}

namespace shell {

class Tracker;

// Fills s from the tracker after a tracking pass.
void takeSnapshot(const Tracker& t, remote::Snapshot& s);

// The tracking pass's one call: the snapshot and the picture to the view.
void publishToView(const Tracker& t, remote::StationView& view);

}  // namespace shell
