#include "graphics/objects.h"

#include "graphics/movie_player.h"
#include "shell/engine.h"

namespace vellum {

// Objects, parts and movies arrive with their feature.
void Objects::ObjectCommand(std::string_view) {}
void Objects::LoadParts(std::string_view) {}
void Objects::PutPart(std::string_view) {}
void Objects::ShowDirect(std::string_view) {}
void Objects::BackgroundAnimation(std::string_view) {}
void Objects::PlayMovie(std::string_view text) { engine_.Movies().PlayMovie(text); }
void Objects::PlayMovieDoubled(std::string_view text) { engine_.Movies().PlayMovieDoubled(text); }

}  // namespace vellum
