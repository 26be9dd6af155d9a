// Embedding a media pack into a saver executable (see pack_embed.h).
#include "media/pack_embed.h"

#include "media/archive_reader.h"
#include "platform/resources.h"

bool EmbedMediaPack(const std::string& saver, const std::vector<uint8_t>& archive, const std::string& output,
                    std::string& error) {
  // A saver with a pack its reader cannot list would start without a scene.
  ArchiveReader reader;
  std::vector<ArchiveEntry> entries;
  if (reader.List(archive.data(), archive.size(), entries) < 0) {
    error = std::string("not a media pack: ") + ArchiveErrorText(reader.LastError());
    return false;
  }
  return UpdateResourceInFile(saver, output, kMediaDataType, kMediaDataId, archive, error);
}
