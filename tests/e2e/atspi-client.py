#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running game over AT-SPI, as a screen reader does, and plays one
click with the X pointer (xdotool): the status line must then read the score
of the cells the board's table shows open, announced over the bus, and the
pointer must find the board's cells; the text boxes of the identification
and size dialogs must read as their labels. Exits with status 1 and a French
message on the first fault."""

import re
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import atspi_bus  # noqa: E402
from atspi_bus import STATUS, Atspi, children, fail, find, game_application  # noqa: E402

CELL_NAMES = re.compile(r"^(couverte|ouverte|ouverte, 1 bombe autour|ouverte, [2-8] bombes autour|bombe marquée)$")


def wait_for(what, timeout=15.0):
    return atspi_bus.wait_for(what, timeout)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def centre(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.x + box.width // 2, box.y + box.height // 2


def main():
    app = wait_for(game_application)
    if not app:
        fail("le jeu n'apparaît pas sur le bus d'accessibilité")
    frame = wait_for(lambda: find(app, lambda n: n.get_role() == Atspi.Role.FRAME and n.get_name() == "Vorandel"))
    if not frame:
        fail("la fenêtre du jeu n'apparaît pas sur le bus d'accessibilité")
    board = find(frame, lambda n: n.get_role() == Atspi.Role.TABLE)
    if not board or board.get_name() != "Aire de jeu":
        fail("l'aire de jeu n'est pas une table nommée « Aire de jeu »")
    table = board
    columns, rows = table.get_n_columns(), table.get_n_rows()
    if (columns, rows) != (20, 10):
        fail(f"la table a {columns} colonnes et {rows} lignes au lieu de 20 et 10")
    status = find(frame, lambda n: n.get_role() == Atspi.Role.STATUS_BAR and STATUS.match(n.get_name() or ""))
    if not status:
        fail("la ligne d'état n'est pas lue : aucun texte « Votre score est de : … »")

    announced = []

    def heard(event):
        if event.source == status:
            announced.append(event.source.get_name())

    listener = Atspi.EventListener.new(heard)
    listener.register("object:property-change:accessible-name")

    # Clicks covered cells until one opens; a lost game is acknowledged and a
    # new one started. The screen reader's view gives where each cell lies.
    for attempt in range(12):
        cell = table.get_accessible_at(attempt // columns, attempt % columns)
        if cell.get_name() != "couverte":
            fail(f"une cellule d'une nouvelle partie se lit « {cell.get_name()} »")
        x, y = centre(cell)
        # The pointer's review reads the cell under it.
        under = frame.get_accessible_at_point(x, y, Atspi.CoordType.SCREEN)
        while under and under.get_child_count() and under.get_role() != Atspi.Role.TABLE_CELL:
            deeper = under.get_accessible_at_point(x, y, Atspi.CoordType.SCREEN)
            if not deeper or deeper == under:
                break
            under = deeper
        if not under or under.get_role() != Atspi.Role.TABLE_CELL or under.get_name() != "couverte":
            fail(f"le pointeur en ({x}, {y}) ne trouve pas la cellule couverte qui s'y trouve")
        xdotool("mousemove", str(x), str(y), "click", "1")

        def outcome():
            match = STATUS.match(status.get_name() or "")
            if match and int(match.group(1)) > 0:
                return "opened"
            dialog = find(app, lambda n: n.get_role() in (Atspi.Role.ALERT, Atspi.Role.DIALOG))
            return dialog and "lost"

        result = wait_for(outcome)
        if result == "opened":
            break
        if result != "lost":
            fail("un clic sur une cellule n'a rien changé")
        ok = wait_for(lambda: find(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "OK"))
        ok.do_action(0)
        new_game = find(app, lambda n: n.get_role() == Atspi.Role.MENU_ITEM and n.get_name() == "Nouvelle partie")
        if not wait_for(lambda: new_game.get_state_set().contains(Atspi.StateType.ENABLED)):
            fail("« Nouvelle partie » ne revient pas après la partie perdue")
        new_game.do_action(0)
        if not wait_for(lambda: not new_game.get_state_set().contains(Atspi.StateType.ENABLED)):
            fail("« Nouvelle partie » ne lance pas de partie")
        announced.clear()
    else:
        fail("aucune cellule n'a pu être ouverte")

    text = status.get_name()
    score = int(STATUS.match(text).group(1))
    names = [table.get_accessible_at(r, c).get_name() for r in range(rows) for c in range(columns)]
    odd = [n for n in names if not CELL_NAMES.match(n or "")]
    if odd:
        fail(f"des cellules se lisent « {odd[0]} »")
    opened = sum(1 for n in names if n.startswith("ouverte"))
    if opened != score:
        fail(f"la ligne d'état lit « {text} » mais la table montre {opened} cellules ouvertes")
    if not wait_for(lambda: text in announced, timeout=5):
        fail(f"le changement de la ligne d'état n'est pas annoncé (annonces : {announced})")
    print(f"lu sur le bus : « {text} », {opened} cellules ouvertes")

    # Every text box of the dialogs is read with its own label: the
    # identification dialog that the end of a game with a score opens, then
    # the size dialog.
    main_window = visible_window("Vorandel")
    xdotool("windowfocus", "--sync", main_window, "key", "--clearmodifiers", "ctrl+f")
    read_boxes(app, "Identification", ["Entrez votre nom :", "Entrez votre prénom :"])
    xdotool("windowfocus", "--sync", main_window, "key", "--clearmodifiers", "ctrl+t")
    read_boxes(app, "Changer la taille de l'aire de jeu",
               ["Veuillez saisir votre largeur", "Veuillez saisir votre hauteur"])
    print("zones de texte lues avec leurs libellés : " + ", ".join(f"« {n} »" for n in seen_boxes))


seen_boxes = []


def read_boxes(app, title, names):
    """Waits for the dialog titled title, checks the names of its text boxes,
    then closes it with its Cancel button."""
    dialog = wait_for(lambda: find(app, lambda n: n.get_role() == Atspi.Role.DIALOG and n.get_name() == title))
    if not dialog:
        fail(f"la fenêtre « {title} » n'apparaît pas sur le bus d'accessibilité")
    boxes = []

    def collect(node, depth=0):
        if node.get_role() in (Atspi.Role.ENTRY, Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT):
            boxes.append(node)
        if depth < 6:
            for child in children(node):
                collect(child, depth + 1)

    collect(dialog)
    read = sorted(box.get_name() for box in boxes)
    if read != sorted(names):
        fail(f"les zones de texte de « {title} » se lisent {read} au lieu de {names}")
    seen_boxes.extend(names)
    cancel = find(dialog, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Cancel")
    if not cancel:
        fail(f"la fenêtre « {title} » n'a pas de bouton Cancel sur le bus")
    cancel.do_action(0)
    if not wait_for(lambda: not visible_window(title)):
        fail(f"la fenêtre « {title} » ne se ferme pas")


def visible_window(title):
    """The id of the first visible window titled title, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


main()
