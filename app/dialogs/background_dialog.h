// "Background Image": where an imported background image goes. Created once
// and reused, so the last choice stays selected for the next import.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace plumavo {

class BackgroundAlignDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Placement { Center = 0, ResizeCanvas = 1 };

  explicit BackgroundAlignDialog(QWidget* parent = nullptr);
  Placement Chosen() const;
  void Choose(Placement placement);

  QGroupBox* rgOptions;
  QRadioButton* centerRadio;
  QRadioButton* resizeRadio;
  QPushButton* okButton;
  QPushButton* cancelButton;
};

}  // namespace plumavo
