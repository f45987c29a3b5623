/*
 * Holds the fixed filter tables of the picture dialogs and turns them into Qt file-dialog filter
 * strings and export decisions. The 1-based filter index the save dialog reports ties the export
 * helpers together. ExportChoiceFor maps it to an extension and writer flags, and ExportTargetFor
 * settles the final path and format from it and the typed name. ExportFilterOfExtension maps an
 * extension back to an index. The positions in the save table therefore matter: the code relies on
 * 2 being JPEG, 3 GIF and 5 TIFF.
 */
#include "app/dialogs/image_filters.h"

#include <QStringList>

#include "media/image_file.h"

namespace plumavo {

const std::array<FileFilter, 12>& OpenPictureFilters() {
  // Built once on the first call and returned by reference, so callers may keep the reference.
  static const std::array<FileFilter, 12> filters{{
      {"All Image Files",
       "*.BMP;*.JPG;*.JIF;*.JPEG;*.JPE;*.GIF;*.PNG;*.TIF;*.TIFF;*.TGA;*.TARGA;*.PPM;*.PSD;*.IFF;*.LBM;*.RAS;*.PCX"},
      {"Windows or OS/2 Bitmap (*.BMP)", "*.BMP"},
      {"JPEG - JFIF Compliant (*.JPG;*.JIF;*.JPEG;*.JPE)", "*.JPG;*.JIF;*.JPEG;*.JPE"},
      {"GIF Image (*.GIF)", "*.GIF"},
      {"Portable Network Graphics (*.PNG)", "*.PNG"},
      {"Tagged Image File Format (*.TIF;*.TIFF)", "*.TIF;*.TIFF"},
      {"Truevision Targa (*.TGA;*.TARGA)", "*.TGA;*.TARGA"},
      {"Portable Pixelmap (*.PPM)", "*.PPM"},
      {"Layered PSD Image (*.PSD)", "*.PSD"},
      {"IFF Interleaved Bitmap (*.IFF;*.LBM)", "*.IFF;*.LBM"},
      {"Sun Raster Image (*.RAS)", "*.RAS"},
      {"Zsoft Paintbrush (*.PCX)", "*.PCX"},
  }};
  return filters;
}

const std::array<ExportFilter, 7>& SavePictureFilters() {
  static const std::array<ExportFilter, 7> filters{{
      {"Windows Bitmap (*.BMP)", "*.BMP", "bmp"},
      {"JPEG Image (*.JPG)", "*.JPG", "jpg"},
      {"GIF Image (*.GIF)", "*.GIF", "gif"},
      {"Portable Network Graphics (*.PNG)", "*.PNG", "png"},
      {"Tagged Image File (*.TIF)", "*.TIF", "tif"},
      {"Truevision Targa (*.TGA)", "*.TGA", "tga"},
      {"Portable Pixelmap (*.PPM)", "*.PPM", "ppm"},
  }};
  return filters;
}

QString DialogFilterText(const FileFilter* filters, size_t count) {
  QStringList entries;
  for (size_t i = 0; i < count; ++i) {
    QString caption = filters[i].Caption;
    // "*.TIF;*.TIFF" becomes "*.TIF *.TIFF".
    const QString patterns = QString(filters[i].Patterns).replace(';', ' ');
    // The dialog takes the patterns from the caption's closing parentheses
    // and splits them at blanks.
    const qsizetype open = caption.lastIndexOf('(');
    // "GIF Image (*.GIF)" ends in ")", so everything from its last "(" is rebuilt from the
    // patterns. "All Image Files" has no parentheses, so " (*.BMP *.JPG ...)" is appended.
    if (caption.endsWith(')') && open >= 0)
      caption = caption.left(open) + "(" + patterns + ")";
    else
      caption += " (" + patterns + ")";
    entries << caption;
  }
  return entries.join(";;");
}

QString OpenPictureFilterText() {
  const auto& f = OpenPictureFilters();
  return DialogFilterText(f.data(), f.size());
}

QString SavePictureFilterText() {
  // The export table has an extra column, so only its caption and pattern pointers are copied into
  // a plain FileFilter array.
  std::array<FileFilter, 7> plain{};
  const auto& f = SavePictureFilters();
  for (size_t i = 0; i < f.size(); ++i) plain[i] = {f[i].Caption, f[i].Pattern};
  return DialogFilterText(plain.data(), plain.size());
}

ExportChoice ExportChoiceFor(int filterIndex, const QString& currentDefaultExt, int32_t jpegQuality) {
  const auto& f = SavePictureFilters();
  // An index outside the list, 0 included, keeps the current extension and passes no flags.
  if (filterIndex < 1 || filterIndex > int(f.size())) return {currentDefaultExt, 0, false};
  ExportChoice c{f[size_t(filterIndex - 1)].DefaultExt, 0, false};
  // JPEG passes the quality as its flags and asks for it; GIF passes kSaveQuantize; the others
  // pass 0.
  if (filterIndex == 2) {
    c.Flags = jpegQuality;
    c.AsksQuality = true;
  } else if (filterIndex == 3) {
    c.Flags = kSaveQuantize;
  }
  return c;
}

int ExportFilterOfExtension(const QString& extension) {
  const QString ext = extension.toLower();
  // The long spellings map to the JPEG and TIFF filters, whose table entries list only "jpg" and
  // "tif".
  if (ext == "jpeg") return 2;
  if (ext == "tiff") return 5;
  const auto& f = SavePictureFilters();
  for (size_t i = 0; i < f.size(); ++i)
    if (ext == f[i].DefaultExt) return int(i) + 1;
  return 0;
}

ExportTarget ExportTargetFor(const QString& chosenPath, int filterIndex) {
  // Both are -1 when absent; for "pic.png" slash is -1 and dot is 3, and 3 > 0, so the extension
  // is "png".
  const int slash = int(chosenPath.lastIndexOf('/'));
  const int dot = int(chosenPath.lastIndexOf('.'));
  // A dot in a folder name or at the start of the name ("/a.b/pic", ".png")
  // is no extension.
  const QString extension = dot > slash + 1 ? chosenPath.mid(dot + 1) : QString();
  // A typed extension that names an export format wins over the chosen filter, and the path is
  // kept exactly as typed.
  if (const int typed = ExportFilterOfExtension(extension); typed > 0) return {chosenPath, typed};
  const auto& f = SavePictureFilters();
  // With neither a typed format nor a valid filter, the path comes back unchanged with index 0.
  if (filterIndex < 1 || filterIndex > int(f.size())) return {chosenPath, 0};
  QString path = chosenPath;
  // A trailing dot is reused, so "first." becomes "first.png" rather than "first..png".
  if (!path.endsWith('.')) path += '.';
  return {path + f[size_t(filterIndex - 1)].DefaultExt, filterIndex};
}

}  // namespace plumavo
