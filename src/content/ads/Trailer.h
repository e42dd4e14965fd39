#pragma once
// The local rewarded video's trailer: what it shows, from the game's own content (the garage's
// car pictures, the level pictures, the title and taglines, a race track of the game's music).

namespace content {

// Hands the trailer to the local video service. The car pictures exist only where the window's
// renderer made them (content/looks/CarPreviews.h); without them the cut shows the rest.
void registerTrailer();

}  // namespace content
