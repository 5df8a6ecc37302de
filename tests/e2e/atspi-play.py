#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the running game to a recorded score as a blind player does, knowing
only what AT-SPI says: ends the game in progress, sets a 100 x 100 board
through the size dialog, starts a game and opens cells out of view, enters
the player's name and reads the score in the viewer; the score file must then
hold that score. Every menu entry and cell action is asked for over the bus
and must return before its dialog closes.

  atspi-play.py clicks SCORE_FILE   cells brought into view by the reader's
                                    request, then clicked with the X pointer
                                    at the place AT-SPI gives (xdotool); a
                                    cell cut by the view's edge is clicked too
  atspi-play.py actions SCORE_FILE  cells opened by their own action, as on
                                    Wayland, where no click can be sent

Exits with status 1 and a French message on the first fault."""

import os
import sqlite3
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
import atspi_bus  # noqa: E402
from atspi_bus import STATUS, Atspi, GLib, children, fail, find, game_application  # noqa: E402

SIDE = 100
NOM, PRENOM = "Lecteur", "Écran"
HEADERS = ["Id", "Nom", "Prenom", "Score", "Niveau"]
WIDTH_ERROR = "La largeur doit être un nombre entier compris entre 1 et 100."


def wait_for(what, timeout=20.0):
    return atspi_bus.wait_for(what, timeout)


def has(node, state):
    return node.get_state_set().contains(state)


def action_index(node, name):
    for i in range(node.get_n_actions()):
        if Atspi.Action.get_action_name(node, i) == name:
            return i
    fail(f"« {node.get_name()} » n'a pas d'action « {name} » (actions : "
         f"{[Atspi.Action.get_action_name(node, i) for i in range(node.get_n_actions())]})")


def act(node, name):
    """Asks for the action; the request must return, whatever it opens."""
    if not node.do_action(action_index(node, name)):
        fail(f"l'action « {name} » de « {node.get_name()} » est refusée")


class Game:
    def __init__(self, mode):
        self.mode = mode
        self.app = wait_for(game_application)
        if not self.app:
            fail("le jeu n'apparaît pas sur le bus d'accessibilité")
        self.frame = wait_for(lambda: find(self.app, lambda n: n.get_role() == Atspi.Role.FRAME
                                           and n.get_name() == "Vorandel"))
        if not self.frame:
            fail("la fenêtre du jeu n'apparaît pas sur le bus d'accessibilité")
        self.table = find(self.frame, lambda n: n.get_role() == Atspi.Role.TABLE)
        self.status = find(self.frame, lambda n: n.get_role() == Atspi.Role.STATUS_BAR)
        if not self.table or not self.status:
            fail("l'aire de jeu ou la ligne d'état manque sur le bus")
        self.entries = {}

    def entry(self, name):
        if name not in self.entries:
            self.entries[name] = find(self.app, lambda n: n.get_role() == Atspi.Role.MENU_ITEM
                                      and n.get_name() == name)
            if not self.entries[name]:
                fail(f"l'entrée de menu « {name} » manque sur le bus")
        return self.entries[name]

    def enabled(self, name):
        return has(self.entry(name), Atspi.StateType.ENABLED)

    def press(self, name):
        act(self.entry(name), "Press")

    def dialog(self, title, roles=(Atspi.Role.DIALOG,)):
        return wait_for(lambda: find(self.app, lambda n: n.get_role() in roles and n.get_name() == title
                                     and has(n, Atspi.StateType.SHOWING)))

    def score(self):
        match = STATUS.match(self.status.get_name() or "")
        if not match:
            fail(f"la ligne d'état se lit « {self.status.get_name()} »")
        return int(match.group(1))


def boxes_of(node, found=None):
    found = [] if found is None else found
    if node.get_role() in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
        found.append(node)
    for child in children(node):
        boxes_of(child, found)
    return found


def fill(dialog, values):
    """Types the values into the dialog's boxes named by their labels."""
    boxes = {box.get_name(): box for box in boxes_of(dialog)}
    for label, value in values.items():
        if label not in boxes:
            fail(f"pas de zone « {label} » dans « {dialog.get_name()} » (zones : {sorted(boxes)})")
        if not boxes[label].set_text_contents(value):
            fail(f"la zone « {label} » refuse « {value} »")


def button(dialog, name):
    found = find(dialog, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == name)
    if not found:
        fail(f"« {dialog.get_name()} » n'a pas de bouton « {name} »")
    return found


def set_size(game):
    if game.enabled("Finir la partie"):
        game.press("Finir la partie")  # score 0: no name asked
    if not wait_for(lambda: game.enabled("Taille")):
        fail("« Taille » ne devient pas disponible après « Finir la partie »")
    game.press("Taille")
    dialog = game.dialog("Changer la taille de l'aire de jeu")
    if not dialog:
        fail("« Taille » n'ouvre pas la fenêtre de taille")
    # A width that is no number: OK's press returns, then the message box
    # says why, and its own OK leaves the size dialog open.
    fill(dialog, {"Veuillez saisir votre largeur": "douze", "Veuillez saisir votre hauteur": str(SIDE)})
    act(button(dialog, "OK"), "Press")
    alert = wait_for(lambda: lost_box_of(game))
    if not alert or not find(alert, lambda n: n.get_name() == WIDTH_ERROR):
        fail("une largeur qui n'est pas un nombre n'ouvre pas le message qui le dit")
    act(button(alert, "OK"), "Press")
    if not wait_for(lambda: not lost_box_of(game)) or not has(dialog, Atspi.StateType.SHOWING):
        fail("le message de la largeur ne se ferme pas sur la fenêtre de taille")
    fill(dialog, {"Veuillez saisir votre largeur": str(SIDE), "Veuillez saisir votre hauteur": str(SIDE)})
    act(button(dialog, "OK"), "Press")
    if not wait_for(lambda: game.table.get_n_rows() == SIDE and game.table.get_n_columns() == SIDE):
        fail(f"la table n'a pas {SIDE} x {SIDE} cellules après la fenêtre de taille")


def column_headers(grid):
    headers = []
    for column in range(grid.get_n_columns()):
        header = grid.get_column_header(column)
        if not header:
            fail(f"la colonne {column} de « {grid.get_name()} » n'a pas d'en-tête ({grid.get_n_rows()} lignes)")
        headers.append(header.get_name())
    return headers


def empty_viewer(game):
    """Before any score, the viewer's table has no rows, and a reader still
    reads its column headers."""
    game.press("Consulter")
    viewer = game.dialog("Affichage des scores")
    if not viewer:
        fail("« Consulter » n'ouvre pas l'affichage des scores")
    grid = wait_for(lambda: find(viewer, lambda n: n.get_role() == Atspi.Role.TABLE))
    if not grid or grid.get_n_rows() != 0:
        fail("l'affichage des scores d'un fichier vide n'a pas une table vide")
    headers = column_headers(grid)
    if headers != HEADERS:
        fail(f"les en-têtes de la table vide se lisent {headers}")
    act(button(viewer, "OK"), "Press")
    if not wait_for(lambda: not has(viewer, Atspi.StateType.SHOWING)):
        fail("« OK » ne ferme pas l'affichage des scores")
    return headers


def new_game(game):
    if not wait_for(lambda: game.enabled("Nouvelle partie")):
        fail("« Nouvelle partie » n'est pas disponible")
    game.press("Nouvelle partie")
    if not wait_for(lambda: not game.enabled("Nouvelle partie")):
        fail("« Nouvelle partie » ne lance pas de partie")


def extents(cell):
    box = cell.get_extents(Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def bring_into_view(game, cell, size):
    """The reader's request to show the cell: the Component's ScrollTo where
    the toolkit's bridge maps it, else its request for the focus, which the
    cell answers with the same scroll."""
    try:
        cell.scroll_to(Atspi.ScrollType.ANYWHERE)
        how = "ScrollTo"
    except GLib.Error:
        if not cell.grab_focus():
            fail(f"la cellule « {cell.get_description()} » refuse de venir dans la vue")
        how = "GrabFocus"
    if not wait_for(lambda: has(cell, Atspi.StateType.SHOWING) and extents(cell)[2:] == size):
        fail(f"la cellule « {cell.get_description()} » n'est pas venue entière dans la vue "
             f"({extents(cell)}, {[s.value_nick for s in cell.get_state_set().get_states()]})")
    return how


def click(x, y, button_number=1):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button_number)], check=True)


def open_cell(game, cell, lost_box):
    """Opens the cell as the mode does; gives "opened" or "lost"."""
    if game.mode == "clicks":
        x, y, w, h = extents(cell)
        click(x + w // 2, y + h // 2)
    else:
        act(cell, "Ouvrir")

    def outcome():
        # The cell shows its count, or the bomb the release found there.
        name = cell.get_name()
        return None if name == "couverte" else "opened" if name.startswith("ouverte") else "lost"

    result = wait_for(outcome)
    if not result:
        fail(f"l'ouverture de la cellule « {cell.get_description()} » n'a rien changé")
    return result


def play(game):
    """Opens cells out of view until the game has a score; gives the score."""
    size = None
    targets = [(99, 99), (10, 90), (90, 10), (75, 60), (60, 75), (99, 50), (50, 99), (85, 85), (99, 0), (0, 99)]
    opened = 0
    ways = set()

    def lost_box():
        return lost_box_of(game)

    for attempt in range(40):
        column, row = targets[attempt % len(targets)]
        column, row = (column + attempt // len(targets) * 3) % SIDE, (row + attempt // len(targets) * 7) % SIDE
        cell = game.table.get_accessible_at(row, column)
        if cell.get_description() != f"colonne {column + 1}, ligne {row + 1}":
            fail(f"la cellule ({column}, {row}) se décrit « {cell.get_description()} »")
        if size is None:
            size = extents(game.table.get_accessible_at(0, 0))[2:]
        if cell.get_name() != "couverte":
            continue
        if game.mode == "clicks":
            ways.add(bring_into_view(game, cell, size))
        result = open_cell(game, cell, lost_box)
        if result == "opened":
            opened += 1
            if game.score() > 0 and opened >= 3:
                break
            continue
        # Lost: the message, then the name dialog when the game had a score.
        alert = wait_for(lost_box)
        if not alert or not find(alert, lambda n: n.get_name() == "Perdu"):
            fail("une partie perdue ne dit pas « Perdu »")
        act(button(alert, "OK"), "Press")
        if game.score() > 0:
            return game.score(), ways
        new_game(game)
    else:
        fail("aucune partie n'a pu être menée jusqu'à un score")
    score = game.score()
    game.press("Finir la partie")
    return score, ways


def lost_box_of(game):
    return find(game.app, lambda n: n.get_role() == Atspi.Role.ALERT and has(n, Atspi.StateType.SHOWING))


def cut_cell_click(game):
    """The cells of the view's last row are cut by the scroll bar under it:
    the last one in the first column reports the part that shows, and a
    click at its centre reaches it (on the board's first screen, whose view
    is not a whole number of rows high)."""
    size = extents(game.table.get_accessible_at(0, 0))[2:]
    shown = [row for row in range(SIDE) if has(game.table.get_accessible_at(row, 0), Atspi.StateType.SHOWING)]
    if not shown or shown[0] != 0:
        fail(f"la première colonne montre les lignes {shown[:3]}… au lieu de commencer à la première")
    last = shown[-1]
    cell = game.table.get_accessible_at(last, 0)
    x, y, w, h = extents(cell)
    if (w, h) == size:
        fail(f"la dernière ligne de la vue (ligne {last + 1}) se dit entière ({w} x {h}) : la vue devrait la couper")
    if has(game.table.get_accessible_at(last + 1, 0), Atspi.StateType.SHOWING):
        fail("la cellule sous la dernière ligne de la vue se dit visible")
    before = extents(game.table.get_accessible_at(0, 0))
    click(x + w // 2, y + h // 2)
    # Opened, or the bomb the click found there.
    if not wait_for(lambda: cell.get_name() != "couverte"):
        fail(f"un clic au centre de la cellule coupée « {cell.get_description()} » ({x}, {y}, {w} x {h}) "
             "ne l'atteint pas")
    if extents(game.table.get_accessible_at(0, 0)) != before:
        fail("un clic sur une cellule coupée a fait défiler l'aire de jeu")
    print(f"cellule coupée « {cell.get_description()} » ({w} x {h}) atteinte au clic : "
          f"« {cell.get_name() if not lost_box_of(game) else 'Perdu'} »")
    alert = lost_box_of(game)
    if alert:
        act(button(alert, "OK"), "Press")
        if wait_for(lambda: game.dialog("Identification", ), timeout=2):
            fail("une partie perdue au premier clic demande un nom")
        new_game(game)


def main():
    mode, score_file = sys.argv[1], sys.argv[2]
    game = Game(mode)
    empty_headers = empty_viewer(game)
    set_size(game)
    new_game(game)
    if mode == "clicks":
        cut_cell_click(game)
    score, ways = play(game)

    dialog = game.dialog("Identification")
    if not dialog:
        fail("la fin d'une partie avec un score n'ouvre pas l'identification")
    fill(dialog, {"Entrez votre nom :": NOM, "Entrez votre prénom :": PRENOM})
    act(button(dialog, "OK"), "Press")

    viewer = game.dialog("Affichage des scores")
    if not viewer:
        fail("le score enregistré n'ouvre pas l'affichage des scores")
    grid = find(viewer, lambda n: n.get_role() == Atspi.Role.TABLE)
    if not grid or not grid.get_name():
        fail("la table des scores n'a pas de nom")
    grid_name = grid.get_name()
    headers = column_headers(grid)
    rows = [[grid.get_accessible_at(r, c).get_name() for c in range(grid.get_n_columns())]
            for r in range(grid.get_n_rows())]
    if not any(NOM in row and PRENOM in row and str(score) in row for row in rows):
        fail(f"l'affichage des scores ne montre pas {NOM} {PRENOM} {score} ({headers} : {rows})")
    act(button(viewer, "OK"), "Press")

    with sqlite3.connect(f"file:{score_file}?mode=ro", uri=True) as db:
        stored = db.execute("SELECT Nom, Prenom, Score FROM Scores").fetchall()
    if (NOM, PRENOM, score) not in [(n, p, int(s)) for n, p, s in stored]:
        fail(f"le fichier des scores ne tient pas {NOM} {PRENOM} {score} : {stored}")
    print(f"partie jouée par {'les clics' if mode == 'clicks' else 'les actions des cellules'}"
          + (f" (cellules amenées dans la vue par {', '.join(sorted(ways))})" if ways else "")
          + f" sous {os.environ.get('QT_QPA_PLATFORM', '?')} : score {score} enregistré et lu dans « {grid_name} » ({', '.join(headers)})"
          + f" ; en-têtes lus la table vide : {', '.join(empty_headers)}")


main()
