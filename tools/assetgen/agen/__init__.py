"""Sky Larken asset generator: every picture, sheet, font, sound and data file under assets/."""
