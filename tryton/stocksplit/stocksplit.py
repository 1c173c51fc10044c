# The split texts on products, the split reference and details on stock moves, and the posting of Stock Split's
# adjustments: an Adjustment Out moves stock from the warehouse's storage to its lost-and-found location, an Adjustment
# In moves it back, each posted done at once. A posting of several items (a split pair) is one transaction: either
# every move is done or none is, so no half pair can exist on the server.
import datetime
import unicodedata
from decimal import Decimal, ROUND_HALF_UP

from trytond import backend
from trytond.exceptions import UserError
from trytond.model import ModelSQL, fields, Unique
from trytond.model.exceptions import SQLConstraintError
from trytond.pool import Pool, PoolMeta
from trytond.rpc import RPC
from trytond.transaction import Transaction

ADJUSTMENT_IN = 1
ADJUSTMENT_OUT = 2
REFERENCE_LENGTH = 30
DETAILS_LENGTH = 60
# The reference as the add-on writes it: SPLIT and three digits, coming round after 999.
SPLIT_PREFIX = 'SPLIT'
SPLIT_ROUND = 999
ITEM_TYPES = {'goods': 'STOCK', 'assets': 'NON-STOCK', 'service': 'SERVICE'}
# The split text fields by the add-on's names for them.
SPLIT_TEXT_FIELDS = {'CUSTOM_1': 'stocksplit_custom_1', 'CUSTOM_2': 'stocksplit_custom_2',
                     'CUSTOM_3': 'stocksplit_custom_3'}


# The price decimals of a cost price the module works out itself.
PRICE_QUANTUM = Decimal('0.0001')
# A batch of pairs is one call; a larger one would hold the parents' locks too long for the other users.
LARGEST_BATCH = 200


def _blank(character):
    "A character the add-on trims from the ends of a split text (the blanks of its text rules)."
    return character in ' \t\n\v\f\r\x85' or unicodedata.category(character) in ('Zs', 'Zl', 'Zp')


def _trimmed(text):
    begin, end = 0, len(text)
    while begin < end and _blank(text[begin]):
        begin += 1
    while end > begin and _blank(text[end - 1]):
        end -= 1
    return text[begin:end]


def _create_once(model, values):
    """Creates the company's one record of the model. Where another user's transaction made it after this one began
    (PostgreSQL: the lock waited for it, but this transaction still reads what was there before), the call is run
    again by the server, and then finds it."""
    try:
        return model.create(values)
    except SQLConstraintError:
        raise backend.DatabaseOperationalError("The company's %s was made meanwhile." % model.__name__)


def _upper_ascii(text):
    "Upper case of the letters a to z only, as the add-on folds stock codes."
    return ''.join(chr(ord(c) - 32) if 'a' <= c <= 'z' else c for c in text)


def split_parts(text):
    """The factor text and the child code of a split text ("12 x EACH") as the add-on reads them, or None where it
    reads no split: the first x separates them, both trimmed, the factor in ASCII, the child's letters a to z upper
    cased. Whether the factor is a number the add-on accepts is not judged here: a caller compares it with one that
    was."""
    text = _trimmed(text or '')
    x = next((i for i, c in enumerate(text) if c in 'xX'), len(text))
    if x == 0 or x == len(text):
        return None
    factor = _trimmed(text[:x])
    if any(ord(c) > 127 for c in factor):
        return None
    return _upper_ascii(factor), _upper_ascii(_trimmed(text[x + 1:]))


def _number(value):
    return ('%d' % value) if float(value).is_integer() else ('%s' % value)


def _lock_table(model):
    """Two transactions taking the same counter or hold wait for each other: on PostgreSQL the second waits for the
    first to end (trytond's own lock would give up at once, failing a split that only had to wait), and then, as the
    first changed what it reads, is run again by the server; SQLite writes one transaction at a time anyway."""
    transaction = Transaction()
    if transaction.database.has_select_for():
        with transaction.connection.cursor() as cursor:
            cursor.execute('LOCK TABLE "%s" IN EXCLUSIVE MODE' % model._table)
    else:
        transaction.database.lock(transaction.connection, model._table)


class Template(metaclass=PoolMeta):
    __name__ = 'product.template'
    stocksplit_custom_1 = fields.Char("Custom 1", size=60,
        help="The split text: how many units of which child one of this item makes, as \"12 x EACH\".")
    stocksplit_custom_2 = fields.Char("Custom 2", size=60)
    stocksplit_custom_3 = fields.Char("Custom 3", size=60)


class Product(metaclass=PoolMeta):
    __name__ = 'product.product'
    stocksplit_reorder_level = fields.Function(fields.Float("Re-order Level",
            help="The minimal quantity of the product's purchase order point for the warehouses in the context."),
        'get_stocksplit_reorder_level')

    @classmethod
    def get_stocksplit_reorder_level(cls, products, name):
        "The re-order level in the same read as the stock: a client listing products needs no second call."
        OrderPoint = Pool().get('stock.order_point')
        levels = {p.id: 0.0 for p in products}
        locations = Transaction().context.get('locations') or []
        if not locations:
            return levels
        for point in OrderPoint.search([
                    ('product', 'in', [p.id for p in products]),
                    ('warehouse_location', 'in', locations),
                    ('type', '=', 'purchase'),
                    ]):
            levels[point.product.id] = point.min_quantity or 0.0
        return levels


class Move(metaclass=PoolMeta):
    __name__ = 'stock.move'
    stocksplit_reference = fields.Char("Split Reference", size=REFERENCE_LENGTH, select=True, readonly=True)
    stocksplit_details = fields.Char("Split Details", size=DETAILS_LENGTH, readonly=True)
    # The add-on's own name for the pair a move belongs to, when the server took the pair's reference: the add-on
    # asks by it afterwards whether, and under which reference, a pair whose answer it never had was posted.
    stocksplit_key = fields.Char("Split Key", size=64, select=True, readonly=True)

    @classmethod
    def __setup__(cls):
        super().__setup__()
        cls.__rpc__.update({
                'stocksplit_post': RPC(readonly=False),
                'stocksplit_post_pair': RPC(readonly=False),
                'stocksplit_post_pairs': RPC(readonly=False),
                'stocksplit_pair_reference': RPC(),
                'stocksplit_take_reference': RPC(readonly=False),
                'stocksplit_take_references': RPC(readonly=False),
                'stocksplit_locations': RPC(),
                })

    @classmethod
    def copy(cls, moves, default=None):
        # A copy of a split move is not part of the pair it was made from.
        default = {} if default is None else default.copy()
        default.setdefault('stocksplit_reference', None)
        default.setdefault('stocksplit_details', None)
        default.setdefault('stocksplit_key', None)
        return super().copy(moves, default=default)

    @classmethod
    def _stocksplit_check_rights(cls):
        pool = Pool()
        ModelData = pool.get('ir.model.data')
        User = pool.get('res.user')
        user_id = Transaction().user
        if user_id == 0:
            return
        group_id = ModelData.get_id('stock', 'group_stock')
        user = User(user_id)
        if group_id not in {g.id for g in user.groups}:
            raise UserError(
                "The user \"%s\" may not post stock adjustments: that needs the Stock group. Nothing was posted. "
                "Ask the Tryton administrator to add the user to the Stock group." % user.login)

    @classmethod
    def _stocksplit_warehouse(cls, warehouse_id):
        pool = Pool()
        Location = pool.get('stock.location')
        warehouses = Location.search([('id', '=', warehouse_id), ('type', '=', 'warehouse')])
        if not warehouses:
            raise UserError("The warehouse %s is not in this Tryton database." % warehouse_id)
        warehouse = warehouses[0]
        lost_found = warehouse.lost_found_location
        if not lost_found:
            found = Location.search([('type', '=', 'lost_found')], order=[('id', 'ASC')], limit=1)
            if not found:
                raise UserError("The Tryton database has no lost-and-found location to post adjustments through.")
            lost_found = found[0]
        if not warehouse.storage_location:
            raise UserError("The warehouse %s has no storage location." % warehouse.rec_name)
        return warehouse, warehouse.storage_location, lost_found

    @classmethod
    def stocksplit_locations(cls, warehouse_id):
        "The ids of the warehouse's storage and lost-and-found locations."
        _, storage, lost_found = cls._stocksplit_warehouse(warehouse_id)
        return {'storage': storage.id, 'lost_found': lost_found.id}

    @classmethod
    def _stocksplit_refusal(cls, product, code, quantity):
        "Why the item is refused, or None: the same rules and words as the add-on's own store."
        if product is None:
            return 'The stock code "%s" does not exist.' % code
        if not product.active:
            return 'The stock item "%s" is inactive.' % product.code
        if product.type != 'goods':
            return ('The item "%s" is not a stock item (its type is "%s"), so its stock cannot be adjusted.'
                    % (product.code, ITEM_TYPES.get(product.type, product.type)))
        if quantity is None or quantity <= 0:
            return 'The quantity of "%s" must be more than nothing.' % code
        return None

    @classmethod
    def _stocksplit_product(cls, code):
        Product = Pool().get('product.product')
        with Transaction().set_context(active_test=False):
            found = Product.search([('code', '=', code)], order=[('id', 'ASC')], limit=1)
            if not found:
                escaped = code.replace('\\', '\\\\').replace('%', '\\%').replace('_', '\\_')
                found = Product.search([('code', 'ilike', escaped)], order=[('id', 'ASC')], limit=1)
        return found[0] if found else None

    @classmethod
    def _stocksplit_move(cls, item, storage, lost_found, company):
        "The values of a done move for one item, or the reason it is refused."
        code = item.get('code') or ''
        item_type = item.get('type')
        if item_type not in (ADJUSTMENT_IN, ADJUSTMENT_OUT):
            return None, "The posting type %r is neither an Adjustment In (1) nor an Adjustment Out (2)." % item_type
        quantity = item.get('quantity')
        if isinstance(quantity, (int, Decimal)):
            quantity = float(quantity)
        product = cls._stocksplit_product(code)
        refusal = cls._stocksplit_refusal(product, code, quantity)
        if refusal:
            return None, refusal
        reference = (item.get('reference') or '')[:REFERENCE_LENGTH]
        details = (item.get('details') or '')[:DETAILS_LENGTH]
        cost_price = item.get('cost_price')
        if cost_price is not None:
            cost_price = Decimal(cost_price)
            if not cost_price.is_finite() or cost_price < 0:
                return None, "The cost price %s of %s cannot be posted." % (cost_price, code)
        date = item.get('date') or Pool().get('ir.date').today()
        if isinstance(date, datetime.datetime):
            date = date.date()
        inward = item_type == ADJUSTMENT_IN
        values = {
            'product': product.id,
            'uom': product.default_uom.id,
            'quantity': quantity,
            'from_location': (lost_found if inward else storage).id,
            'to_location': (storage if inward else lost_found).id,
            'planned_date': date,
            'effective_date': date,
            'company': company.id,
            'currency': company.currency.id,
            'stocksplit_reference': reference,
            'stocksplit_details': details,
            'stocksplit_key': (item.get('key') or '')[:64] or None,
            }
        # The price an Adjustment In brings the stock in at (the share of the parent's value); an Adjustment Out keeps
        # the product's cost price at the time it went out, as the history reads it.
        values['unit_price'] = cost_price if inward and cost_price is not None else product.cost_price
        return values, None

    @classmethod
    def _stocksplit_company(cls):
        Company = Pool().get('company.company')
        company_id = Transaction().context.get('company')
        if not company_id:
            user = Pool().get('res.user')(Transaction().user)
            company_id = user.company.id if user.company else None
        if not company_id:
            raise UserError("No company is chosen for this Tryton user. Choose the company in the user's preferences.")
        return Company(company_id)

    @classmethod
    def _stocksplit_do(cls, values):
        with Transaction().set_context(_check_access=False):
            moves = cls.create(values)
            cls.do(moves)
        return moves

    @classmethod
    def stocksplit_post(cls, warehouse_id, items):
        """Posts the items (each {'code', 'type', 'quantity', 'cost_price', 'reference', 'details', 'date'}) as done
        moves, all of them or none: {'posted': [move ids]} or {'refused': reason}."""
        cls._stocksplit_check_rights()
        _, storage, lost_found = cls._stocksplit_warehouse(warehouse_id)
        company = cls._stocksplit_company()
        to_create = []
        for item in items:
            values, refusal = cls._stocksplit_move(item, storage, lost_found, company)
            if refusal:
                return {'refused': refusal}
            to_create.append(values)
        if not to_create:
            return {'refused': "The posting has no items."}
        moves = cls._stocksplit_do(to_create)
        return {'posted': [m.id for m in moves]}

    @classmethod
    def stocksplit_post_pair(cls, warehouse_id, adjustment_out, adjustment_in, reversal_details=None,
                             take_reference=False, checks=None):
        """Posts a split pair in one transaction: the Adjustment Out of the parent and the Adjustment In of the child,
        or, when the child's Adjustment In is refused, the Adjustment Out and its reversal (an Adjustment In of the
        parent under the same reference). With take_reference the pair's reference is the company's next SPLIT
        number, taken inside the same transaction once the pair is sure to be posted (a refused pair takes none); a
        'key' in the items is then kept on the moves, for stocksplit_pair_reference. With checks the parent is locked
        first and the pair refused, nothing posted, unless what they name still holds (see _stocksplit_check_parent):
        then 'check' says which ('stock', with the 'level', or 'split_text', with the 'text' now). Returns
        {'state': 'done' | 'reversed' | 'refused', 'reference', 'moves', 'refusal'}."""
        cls._stocksplit_check_rights()
        warehouse, storage, lost_found = cls._stocksplit_warehouse(warehouse_id)
        company = cls._stocksplit_company()
        return cls._stocksplit_pair(warehouse, storage, lost_found, company, adjustment_out, adjustment_in,
                                    reversal_details, take_reference, checks)

    @classmethod
    def stocksplit_post_pairs(cls, warehouse_id, pairs):
        """Posts several split pairs in one call, in their order, each as stocksplit_post_pair would post it (each
        pair {'out', 'in', 'reversal_details', 'take_reference', 'checks'}), all in one transaction: a pair is posted
        whole or not at all, with its own checks, refusal and reversal. The first pair that is not done ends the
        batch: the pairs after it are not posted ('state': 'not_sent'), as a run would stop there. Returns
        {'answers': [one answer per pair, as stocksplit_post_pair's]}."""
        cls._stocksplit_check_rights()
        if len(pairs) > LARGEST_BATCH:
            raise UserError("A batch of %d pairs is more than the %d one call takes." % (len(pairs), LARGEST_BATCH))
        warehouse, storage, lost_found = cls._stocksplit_warehouse(warehouse_id)
        company = cls._stocksplit_company()
        # Every checked parent is locked first, in one order, before any pair takes a reference: a manual split
        # locks its parent and then the counter, so no two calls ever wait for each other in a circle.
        codes = [p['out'].get('code') or '' for p in pairs if p.get('checks')]
        parents = sorted({product.id for product in map(cls._stocksplit_product, codes) if product is not None})
        for product_id in parents:
            cls._stocksplit_lock_product(product_id)
        answers = []
        for pair in pairs:
            if answers and answers[-1]['state'] != 'done':
                answers.append({'state': 'not_sent', 'refusal': '', 'reference': None, 'moves': []})
                continue
            answers.append(cls._stocksplit_pair(warehouse, storage, lost_found, company, pair['out'], pair['in'],
                                                pair.get('reversal_details'), pair.get('take_reference'),
                                                pair.get('checks')))
        return {'answers': answers}

    @classmethod
    def stocksplit_pair_reference(cls, key):
        "The reference of the pair posted with the key, or None when no such pair was posted."
        with Transaction().set_context(_check_access=False, active_test=False):
            moves = cls.search([('stocksplit_key', '=', key)], limit=1)
        return moves[0].stocksplit_reference if moves else None

    @classmethod
    def _stocksplit_pair(cls, warehouse, storage, lost_found, company, adjustment_out, adjustment_in,
                         reversal_details, take_reference, checks):
        adjustment_out = dict(adjustment_out, type=ADJUSTMENT_OUT)
        adjustment_in = dict(adjustment_in, type=ADJUSTMENT_IN)
        reference = adjustment_out.get('reference')
        out_values, refusal = cls._stocksplit_move(adjustment_out, storage, lost_found, company)
        if refusal and checks and cls._stocksplit_product(adjustment_out.get('code') or '') is None:
            # The parent the add-on read is gone: the product list is out of date, as a changed split text says.
            return {'state': 'refused', 'check': 'gone', 'reference': None, 'moves': [],
                    'refusal': 'The product %s is no longer in the accounts data. Nothing was posted.'
                               % (adjustment_out.get('code') or '')}
        if refusal:
            return {'state': 'refused', 'refusal': refusal, 'reference': None if take_reference else reference,
                    'moves': []}
        if checks:
            refused = cls._stocksplit_check_parent(out_values, storage, checks)
            if not refused and checks.get('child_figures') is not None:
                refused = cls._stocksplit_check_child(adjustment_in.get('code') or '', warehouse,
                                                      checks['child_figures'])
            if refused:
                refused.update(state='refused', reference=None if take_reference else reference, moves=[])
                return refused
            if checks.get('derive_cost') and adjustment_in.get('cost_price') is None:
                # The child's share of the value that goes out, at the parent's cost price of this moment.
                value = Decimal(out_values['unit_price'] or 0) * Decimal(str(out_values['quantity']))
                quantity = Decimal(str(adjustment_in.get('quantity') or 0))
                if quantity > 0:
                    adjustment_in['cost_price'] = (value / quantity).quantize(PRICE_QUANTUM, rounding=ROUND_HALF_UP)
        in_values, in_refusal = cls._stocksplit_move(adjustment_in, storage, lost_found, company)
        state = 'done'
        if in_refusal:
            reversal = dict(adjustment_out, type=ADJUSTMENT_IN, cost_price=out_values['unit_price'])
            if reversal_details is not None:
                reversal['details'] = reversal_details
            in_values, refusal = cls._stocksplit_move(reversal, storage, lost_found, company)
            if refusal:
                # Neither the child nor the parent takes stock back: nothing is posted.
                return {'state': 'refused', 'refusal': in_refusal + ' ' + refusal,
                        'reference': None if take_reference else reference, 'moves': []}
            state = 'reversed'
        if take_reference:
            reference = cls._stocksplit_next_reference(company)
            out_values['stocksplit_reference'] = in_values['stocksplit_reference'] = reference
        moves = cls._stocksplit_do([out_values, in_values])
        return {'state': state, 'refusal': in_refusal, 'reference': reference, 'moves': [m.id for m in moves]}

    @classmethod
    def _stocksplit_lock_product(cls, product_id):
        """Holds the product until the transaction ends: a row lock on PostgreSQL, the database's write lock on
        SQLite (whose Model.lock does nothing). A reader that met a newer write is run again by the server, so it
        never checks figures older than the lock."""
        Product = Pool().get('product.product')
        table = Product.__table__()
        with Transaction().connection.cursor() as cursor:
            cursor.execute(*table.update([table.write_date], [table.write_date], where=table.id == product_id))
        Product.lock([Product(product_id)])

    @classmethod
    def _stocksplit_check_child(cls, code, warehouse, figures):
        """Why the child's figures in the warehouse are no longer those the pair was worked out on ({'quantity',
        'allocated', 'reorder_level'}, as the add-on reads them), or None."""
        Product = Pool().get('product.product')
        child = cls._stocksplit_product(code)
        if child is None:
            # The Adjustment In's own refusal says so.
            return None
        with Transaction().set_context(locations=[warehouse.id], with_childs=True, active_test=False):
            now = Product(child.id)
            quantity = now.quantity or 0.0
            allocated = max(0.0, quantity - (now.forecast_quantity or 0.0))
            reorder_level = now.stocksplit_reorder_level or 0.0
        if (quantity, allocated, reorder_level) == (figures.get('quantity'), figures.get('allocated'),
                                                    figures.get('reorder_level')):
            return None
        return {'check': 'child', 'refusal': 'The stock of %s has changed since it was read: %s in stock now. '
                                             'Nothing was posted.' % (child.code, _number(quantity))}

    @classmethod
    def _stocksplit_check_parent(cls, out_values, storage, checks):
        """Why the parent cannot give the Adjustment Out now, or None; the parent stays locked to the end of the call.
        checks: 'stock' (its stock in the warehouse's storage covers the Adjustment Out) and a split text in the
        'field' (CUSTOM_1, CUSTOM_2 or CUSTOM_3), either the 'text' read, to be the same exactly, or the 'factor' and
        'child' the add-on read from it, to be what the text still gives."""
        pool = Pool()
        Product = pool.get('product.product')
        Date = pool.get('ir.date')
        product = Product(out_values['product'])
        # Another pair of this parent waits here until this transaction ends, and then reads what this one posted.
        cls._stocksplit_lock_product(product.id)
        code = product.code
        if checks.get('stock'):
            with Transaction().set_context(locations=[storage.id], stock_date_end=Date.today()):
                level = Product(product.id).quantity or 0.0
            if out_values['quantity'] > level:
                return {'check': 'stock', 'level': level,
                        'refusal': 'There is not enough stock of %s to split %s: %s in stock. Nothing was posted.'
                                   % (code, _number(out_values['quantity']), _number(level))}
        field = checks.get('field')
        if field is not None:
            name = SPLIT_TEXT_FIELDS.get(str(field).upper())
            if name is None:
                raise UserError("The split text field %r is none of CUSTOM_1, CUSTOM_2 and CUSTOM_3." % field)
            # The one column, as the template's other fields are not needed here.
            Template = pool.get('product.template')
            template = Template.__table__()
            with Transaction().connection.cursor() as cursor:
                cursor.execute(*template.select(getattr(template, name), where=template.id == product.template.id))
                now = (cursor.fetchone() or [''])[0] or ''
            if 'factor' in checks:
                expected = (_upper_ascii(checks.get('factor') or ''), _upper_ascii(checks.get('child') or ''))
                changed = split_parts(now) != expected
            else:
                changed = now != (checks.get('text') or '')
            if changed:
                reads = 'it now reads "%s"' % now.strip() if now.strip() else 'it is now empty'
                return {'check': 'split_text', 'text': now,
                        'refusal': 'The split information of %s has changed in the accounts data since the product '
                                   'list was read: %s. Nothing was posted.' % (code, reads)}
        return None

    @classmethod
    def _stocksplit_take_numbers(cls, company, count):
        "The first of count split numbers taken for good for the company, in one transaction with its lock."
        Counter = Pool().get('stocksplit.counter')
        count = max(1, min(int(count), SPLIT_ROUND))
        _lock_table(Counter)
        # Read and moved on in SQL: every split takes a number, and the counter has no rules of its own to run.
        table = Counter.__table__()
        with Transaction().connection.cursor() as cursor:
            cursor.execute(*table.select(table.id, table.number, where=table.company == company.id, limit=1))
            found = cursor.fetchone()
            if found:
                counter_id, number = found
                first = number % SPLIT_ROUND + 1
                cursor.execute(*table.update([table.number], [(first + count - 2) % SPLIT_ROUND + 1],
                                             where=table.id == counter_id))
                return first
        with Transaction().set_context(_check_access=False):
            _create_once(Counter, [{'company': company.id, 'number': count}])
        return 1

    @classmethod
    def _stocksplit_next_reference(cls, company):
        return '%s%03d' % (SPLIT_PREFIX, cls._stocksplit_take_numbers(company, 1))

    @classmethod
    def stocksplit_take_references(cls, count):
        """The first of count SPLIT numbers (1 to 999, coming round) taken for good for the user's company. Taking a
        number posts nothing, so it needs no Stock group: the posting that follows is what is refused."""
        return cls._stocksplit_take_numbers(cls._stocksplit_company(), count)

    @classmethod
    def stocksplit_take_reference(cls):
        "The company's next SPLIT reference, taken and stored for good."
        cls._stocksplit_check_rights()
        return cls._stocksplit_next_reference(cls._stocksplit_company())


class SplitCounter(ModelSQL):
    "Stock Split Reference Counter"
    __name__ = 'stocksplit.counter'
    company = fields.Many2One('company.company', "Company", required=True, ondelete='CASCADE')
    number = fields.Integer("Last Number", required=True)

    @classmethod
    def __setup__(cls):
        super().__setup__()
        t = cls.__table__()
        cls._sql_constraints += [('company_uniq', Unique(t, t.company), "One counter per company.")]


class AutoSplitHold(ModelSQL):
    "Stock Split Auto Split Hold"
    __name__ = 'stocksplit.auto_split_hold'
    company = fields.Many2One('company.company', "Company", required=True, ondelete='CASCADE')
    holder = fields.Char("Holder", required=True)
    expires = fields.DateTime("Expires", required=True)

    @classmethod
    def __setup__(cls):
        super().__setup__()
        t = cls.__table__()
        cls._sql_constraints += [('company_uniq', Unique(t, t.company), "One Auto Split at a time per company.")]
        cls.__rpc__.update({
                'acquire': RPC(readonly=False),
                'release': RPC(readonly=False),
                })

    @classmethod
    def acquire(cls, holder, seconds, replacing=None):
        """Holds the company's Auto Split for the holder for so many seconds (a run renews it as it goes), unless
        another holder has it: {'held': True} or {'held': False, 'holder': the other}. A hold not renewed lapses, so
        a run that was stopped dead never blocks the next one for longer than that."""
        # Holding posts nothing, so it needs no Stock group: the postings of the run are what is refused.
        Move = Pool().get('stock.move')
        company = Move._stocksplit_company()
        _lock_table(cls)
        now = datetime.datetime.utcnow()
        expires = now + datetime.timedelta(seconds=max(1, min(int(seconds), 3600)))
        with Transaction().set_context(_check_access=False):
            holds = cls.search([('company', '=', company.id)], limit=1)
            if holds:
                hold, = holds
                # replacing names a holder the caller knows to be gone (a run stopped dead on its own computer).
                if hold.holder not in (holder, replacing) and hold.expires > now:
                    return {'held': False, 'holder': hold.holder}
                cls.write([hold], {'holder': holder, 'expires': expires})
            else:
                _create_once(cls, [{'company': company.id, 'holder': holder, 'expires': expires}])
        return {'held': True}

    @classmethod
    def release(cls, holder):
        Move = Pool().get('stock.move')
        company = Move._stocksplit_company()
        with Transaction().set_context(_check_access=False):
            cls.delete(cls.search([('company', '=', company.id), ('holder', '=', holder)]))
        return True
